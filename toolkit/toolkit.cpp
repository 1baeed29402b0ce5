// What every backend of the toolkit shares: ownership, the order of the
// focus chain, the life of a form and the one way in for event handlers.

#include "toolkit/controls.h"
#include "toolkit/forms.h"

#include <algorithm>
#include <exception>

namespace rivure {

TComponent::TComponent(TForm& Owner) : owner_(Owner) {
    if (static_cast<TComponent*>(&Owner) != this)
        Owner.insertComponent(this);
}

TApplication& TComponent::Application() const {
    return owner_.application_;
}

std::vector<TControl*> TForm::controlsInTabOrder() const {
    std::vector<TControl*> ordered;
    for (TControl* control : controls_)
        if (control->TabOrder() >= 0)
            ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return ordered;
}

void TForm::closing() {
    if (application_.MainForm() == this)
        application_.Terminate();
}

void TForm::DoCreate() {
    application_.Dispatch([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

void TApplication::Dispatch(const std::function<void()>& action) noexcept {
    try {
        try {
            action();
        } catch (const std::exception& error) {
            ShowException(error.what());
        } catch (...) {
            ShowException("");
        }
    } catch (...) {
        // The error box itself failed; the loop goes on without it.
    }
}

void TLabel::fontChanged() {
    autoSize();
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    arrange();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    arrange();
}

void TRadioGroup::fontChanged() {
    arrange();
}

} // namespace rivure
