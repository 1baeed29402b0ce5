#include "toolkit/forms.h"

#include "toolkit/controls.h"
#include "toolkit/shared.h"
#include "toolkit/web/web_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace rivure {

namespace web {

namespace {

// The page's colours are CSS's #RRGGBB; a system colour is the page's text colour.
int cssColour(TColor color) {
    if (color & 0x80000000u)
        return -1;
    return static_cast<int>(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
}

// A font's Height (shared.h) as the page's font size and line height: the
// characters' height is the font size, the cell about 1.15 times it.
struct CssFont {
    int pixels;
    int line;
};
CssFont cssFont(int height) {
    const FontHeight wanted = fontHeightOf(height);
    if (wanted.cell)
        return {std::max(1, static_cast<int>(wanted.pixels / 1.15 + 0.5)), wanted.pixels};
    return {wanted.pixels, static_cast<int>(std::ceil(wanted.pixels * 1.15))};
}

} // namespace

std::string take(char* text) {
    if (text == nullptr)
        return {};
    std::string result(text);
    std::free(text);
    return result;
}

} // namespace web

// TControl

TControl::TControl(TForm& Owner, std::unique_ptr<Peer> peer)
    : TComponent(Owner), peer_(std::move(peer)) {
    peer_->control = this;
    Owner.controls_.push_back(this);
    applyFont();
}

TControl::~TControl() {
    web::forget(peer_->element);
    rivure_element_destroy(peer_->element);
}

int TControl::Left() const {
    return rivure_element_measure(peer_->element, web::Left);
}
int TControl::Top() const {
    return rivure_element_measure(peer_->element, web::Top);
}
int TControl::Width() const {
    return rivure_element_measure(peer_->element, web::Width);
}
int TControl::Height() const {
    return rivure_element_measure(peer_->element, web::Height);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    rivure_element_set_bounds(peer_->element, left, top, width, height);
}

bool TControl::Enabled() const {
    return rivure_element_enabled(peer_->element) != 0;
}
void TControl::SetEnabled(bool enabled) {
    rivure_element_set_enabled(peer_->element, enabled ? 1 : 0);
}

void TControl::applyFont() {
    const TFont& font = Font();
    const web::CssFont css = web::cssFont(font.Height);
    rivure_element_set_font(peer_->element, font.Name.c_str(), css.pixels, css.line,
                            web::cssColour(font.Color));
}

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
}

// TForm

TForm::TForm(TApplication& application)
    : TComponent(*this), application_(application), peer_(std::make_unique<Peer>()) {
    peer_->element = rivure_form_create();
    web::listen(peer_->element, [this](int kind) {
        if (kind == web::Close)
            Application().Dispatch([this] { Close(); });
    });
}

TForm::~TForm() {
    web::forget(peer_->element);
    components_.clear();
    rivure_element_destroy(peer_->element);
}

std::string TForm::Caption() const {
    return web::take(rivure_element_text(peer_->element));
}
void TForm::SetCaption(const std::string& caption) {
    rivure_element_set_text(peer_->element, caption.c_str());
}

void TForm::applyBounds() {
    rivure_form_set_bounds(peer_->element, left_, top_, width_, height_);
    peer_->placed = false;
}

// A centred form is centred in the page's desktop, once, when it is first shown.
void TForm::placeOnScreen() {
    peer_->placed = true;
    rivure_form_set_bounds(peer_->element, left_, top_, width_, height_);
}

void TForm::applyFont() {
    for (TControl* control : controls_)
        if (!control->font_)
            control->applyFont();
}

// The names go to the elements when the form is first shown: by then the
// window definition has set them all.
void TForm::Show() {
    const bool first = !peer_->placed;
    if (first) {
        placeOnScreen();
        rivure_element_set_name(peer_->element, Name().c_str());
        for (TControl* control : controls_)
            rivure_element_set_name(control->peer().element, control->Name().c_str());
    }
    rivure_form_show(peer_->element, first && position_ == TPosition::poScreenCenter ? 1 : 0);
}

void TForm::Hide() {
    rivure_form_hide(peer_->element);
}
bool TForm::Visible() const {
    return rivure_form_visible(peer_->element) != 0;
}

// The focus follows the elements' order in the form: those that take it
// first, in tab order, then the rest.
void TForm::ApplyTabOrder() {
    std::vector<int> elements;
    for (const TControl* control : controlsInTabOrder())
        elements.push_back(control->peer().element);
    for (const TControl* control : controls_)
        if (control->TabOrder() < 0)
            elements.push_back(control->peer().element);
    rivure_set_tab_order(peer_->element, elements.data(), static_cast<int>(elements.size()));
}

} // namespace rivure
