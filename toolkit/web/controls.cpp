/*
 * The web controls are thin handles: their methods pass the element number in the peer to the
 * page's functions, and captions, rows and selection are read back from the page when asked for.
 * Texts come back as C strings that web::take copies and frees. In the other direction, the button
 * and the radio group register a handler with web::listen, which the event loop calls with the
 * event's kind. The memo alone keeps its own copy of the text, to tell whether the user has edited
 * it.
 */
#include "toolkit/controls.h"

#include "toolkit/web/web_support.h"

#include <string>

namespace rivure {

namespace {

// Runs in the constructors' initializer lists, before the TControl base exists, so it needs only
// the form, whose element must already be created. TControl's constructor fills in the peer's
// control afterwards.
std::unique_ptr<TControl::Peer> makePeer(TForm& form, web::Kind kind) {
    auto peer = std::make_unique<TControl::Peer>();
    peer->element = rivure_element_create(form.peer().element, kind);
    return peer;
}

// The rows of a list box or the buttons of a radio group, kept by the page.
class ElementItems final : public TStrings {
  public:
    explicit ElementItems(const TControl& control) : control_(control) {}
    void Clear() override { rivure_items_clear(element()); }
    void Add(const std::string& text) override { rivure_items_add(element(), text.c_str()); }
    int Count() const override { return rivure_items_count(element()); }
    std::string Strings(int index) const override {
        return web::take(rivure_item(element(), index));
    }

  private:
    int element() const { return control_.peer().element; }
    const TControl& control_;
};

} // namespace

// TLabel

TLabel::TLabel(TForm& Owner) : TControl(Owner, makePeer(Owner, web::Label)) {}

std::string TLabel::Caption() const {
    return web::take(rivure_element_text(peer().element));
}

void TLabel::SetCaption(const std::string& caption) {
    rivure_element_set_text(peer().element, caption.c_str());
    autoSize();
}

void TLabel::autoSize() {
    rivure_element_fit_text(peer().element);
}

// TButton

TButton::TButton(TForm& Owner) : TControl(Owner, makePeer(Owner, web::Button)) {
    web::listen(peer().element, [this](int kind) {
        // Enabled is asked when the event is handled, so a click still waiting when an earlier
        // handler disabled the button is dropped.
        if (kind != web::Click || !Enabled())
            return;
        // Dispatch catches what OnClick throws and shows it, so no exception unwinds through the
        // event loop.
        Application().Dispatch([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

std::string TButton::Caption() const {
    return web::take(rivure_element_text(peer().element));
}
void TButton::SetCaption(const std::string& caption) {
    rivure_element_set_text(peer().element, caption.c_str());
}

// TRadioGroup

class TRadioGroup::ItemList final : public TStrings {
  public:
    explicit ItemList(TRadioGroup& group) : group_(group), items_(group) {}
    void Clear() override {
        items_.Clear();
        group_.selectionSet();
    }
    void Add(const std::string& text) override { items_.Add(text); }
    int Count() const override { return items_.Count(); }
    std::string Strings(int index) const override { return items_.Strings(index); }

  private:
    TRadioGroup& group_;
    ElementItems items_;
};

TRadioGroup::TRadioGroup(TForm& Owner)
    : TControl(Owner, makePeer(Owner, web::RadioGroup)), items_(std::make_unique<ItemList>(*this)) {
    // A change event is no proof of a new choice: selectionMayHaveChanged compares the index with
    // the last one seen before it calls OnClick.
    web::listen(peer().element, [this](int kind) {
        if (kind == web::Change)
            selectionMayHaveChanged();
    });
}

// Defined here, where ItemList is complete, because the unique_ptr has to delete it.
TRadioGroup::~TRadioGroup() = default;

std::string TRadioGroup::Caption() const {
    return web::take(rivure_element_text(peer().element));
}
void TRadioGroup::SetCaption(const std::string& caption) {
    rivure_element_set_text(peer().element, caption.c_str());
}

TStrings& TRadioGroup::Items() {
    return *items_;
}

int TRadioGroup::ItemIndex() const {
    return rivure_item_index(peer().element);
}

void TRadioGroup::SetItemIndex(int index) {
    // While this is set selectionMayHaveChanged returns at once, so a choice made by code does not
    // call OnClick. It is cleared only after selectionSet.
    settingIndex_ = true;
    rivure_set_item_index(peer().element, index);
    selectionSet();
    settingIndex_ = false;
}

// Only stores the number; the page's order changes when the form's ApplyTabOrder next runs.
void TRadioGroup::SetTabOrder(int order) {
    TControl::SetTabOrder(order);
}

// The page lays the buttons out in columns as it places them.
void TRadioGroup::arrange() {
    rivure_set_columns(peer().element, columns_);
}

// TListBox

class TListBox::ItemList final : public TStrings {
  public:
    explicit ItemList(const TControl& control) : items_(control) {}
    void Clear() override { items_.Clear(); }
    void Add(const std::string& text) override { items_.Add(text); }
    int Count() const override { return items_.Count(); }
    std::string Strings(int index) const override { return items_.Strings(index); }

  private:
    ElementItems items_;
};

TListBox::TListBox(TForm& Owner)
    : TControl(Owner, makePeer(Owner, web::ListBox)), items_(std::make_unique<ItemList>(*this)) {}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() {
    return *items_;
}

int TListBox::ItemIndex() const {
    return rivure_item_index(peer().element);
}

void TListBox::SetItemIndex(int index) {
    // An index outside the rows goes to the page as -1: with three rows, 0 to 2 pass and 3 becomes
    // -1.
    rivure_set_item_index(peer().element, index >= 0 && index < items_->Count() ? index : -1);
}

void TListBox::SetItemHeight(int height) {
    rivure_set_item_height(peer().element, height);
}

// TMemo: a text area. Its lines are the text's lines, divided by line feeds;
// the lines it shows wrapped at its width are not counted.

class TMemo::LineList final : public TStrings {
  public:
    explicit LineList(const TControl& control) : control_(control) {}
    void Clear() override {
        set("");
        // Without this reset, lines() would report one empty line in the cleared memo.
        added_ = 0;
    }
    // A CR LF of the text is a line break; a lone CR is not, though a text
    // area would make it one: the text as given is kept for as long as the
    // user has not edited it.
    void Add(const std::string& text) override {
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                line += text[i];
        set(Count() == 0 ? line : current() + "\n" + line);
        // Counts calls, not lines: adding "a\r\nb" gives two lines but raises it by one. lines()
        // only asks whether it is zero.
        ++added_;
    }
    // Reads and splits the whole text anew, as Strings does, so a loop over the lines repeats that
    // work at every step.
    int Count() const override { return static_cast<int>(lines().size()); }
    std::string Strings(int index) const override {
        const std::vector<std::string> all = lines();
        return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : std::string();
    }

  private:
    int element() const { return control_.peer().element; }
    void set(const std::string& text) {
        rivure_element_set_text(element(), text.c_str());
        given_ = text;
        // Read back after writing, since the text area may alter line breaks; current() needs the
        // altered form to compare with.
        shown_ = web::take(rivure_element_text(element()));
    }
    std::string current() const {
        std::string shown = web::take(rivure_element_text(element()));
        // With "a\rb" given and shown as "a\nb", an unedited memo still yields "a\rb", one line.
        // Once the user types, the shown text counts and there are two.
        return shown == shown_ ? given_ : shown;
    }
    std::vector<std::string> lines() const {
        const std::string text = current();
        std::vector<std::string> result;
        // Tells a memo never filled from one holding an empty line: after Add("") the count is 1,
        // and Add("x") then makes "\nx", two lines.
        if (text.empty() && added_ == 0)
            return result;
        // A line feed at the end leaves an empty last line: "a\n" gives "a" and "".
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            result.push_back(text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos)
                return result;
            start = end + 1;
        }
    }

    const TControl& control_;
    int added_ = 0;
    std::string given_;
    std::string shown_;
};

TMemo::TMemo(TForm& Owner)
    : TControl(Owner, makePeer(Owner, web::Memo)), lines_(std::make_unique<LineList>(*this)) {}

TMemo::~TMemo() = default;

TStrings& TMemo::Lines() {
    return *lines_;
}

void TMemo::SetScrollBars(TScrollStyle style) {
    rivure_set_scroll_bars(peer().element, style == TScrollStyle::ssVertical ? 1 : 0);
}

} // namespace rivure
