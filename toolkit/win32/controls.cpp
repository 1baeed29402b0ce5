/*
 * Builds labels, push buttons, radio groups, list boxes and memos on the system's own window
 * classes. Each constructor creates a window through makePeer and, where needed, hangs callbacks
 * on its peer, which the form's window procedure runs: command for a notification, beforeShow when
 * the form is shown, refit after a change of DPI. Captions, items and check marks are kept in the
 * windows themselves and read back on request, converted between UTF-8 and wide text on the way.
 * Layout that has to wait for the form to be shown is marked by layoutPending, which beforeShow
 * tests and clears.
 */
#include "toolkit/controls.h"

#include "toolkit/shared.h"
#include "toolkit/win32/win32_support.h"

#include <algorithm>
#include <vector>

namespace rivure {

namespace {

// Every control but a radio button after the first of its group starts a
// group of its own, so that the arrow keys never leave it for another.
std::unique_ptr<TControl::Peer> makePeer(TForm& form, const wchar_t* windowClass, DWORD style,
                                         DWORD extendedStyle = 0) {
    // The peer is made before the window because createChild takes it by reference. It lives on
    // the heap, so its address stays the same when the control takes ownership.
    auto peer = std::make_unique<TControl::Peer>();
    peer->hwnd = win32::createChild(form, *peer, windowClass, style | WS_GROUP, extendedStyle);
    return peer;
}

std::string textOf(HWND window) {
    return win32::utf8(win32::windowText(window));
}

void setText(HWND window, const std::string& text) {
    SetWindowTextW(window, win32::wide(text).c_str());
}

struct TextSize {
    int width = 0;
    int height = 0;
};

// The height is the font's, not the text's, so an empty text still gives the height of one line;
// arrangeButtons and an empty label depend on that. The previous font is selected back before the
// DC is released.
TextSize measure(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return {static_cast<int>(size.cx), static_cast<int>(metrics.tmHeight)};
}

// The control's window in its form's client area, in the form's pixels.
RECT bounds(const TControl& control) {
    HWND window = control.peer().hwnd;
    RECT rect{};
    GetWindowRect(window, &rect);
    // Two points are mapped, the rectangle's top left and bottom right corners, from screen
    // coordinates (the null window) to the parent's client area.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The buttons lie in the form, so the group's place is added; the margins
// are pixels at 96 DPI, scaled.
void arrangeButtons(const std::vector<HWND>& buttons, int columns, const TRadioGroup& group) {
    const int dpi = group.Owner().peer().dpi;
    const RECT place = bounds(group);
    const RadioMargins margins{win32::scaled(10, dpi), win32::scaled(5, dpi), win32::scaled(1, dpi),
                               win32::scaled(8, dpi)};
    // The places come back relative to the group's own corner, in the order of the buttons. The
    // empty text is measured just for the font's height.
    const std::vector<ItemPlace> places = radioItemPlaces(
        static_cast<int>(buttons.size()), columns, place.right - place.left,
        place.bottom - place.top, measure(win32::fontOf(group), L"").height, margins);
    for (std::size_t i = 0; i < places.size(); ++i)
        SetWindowPos(buttons[i], nullptr, place.left + places[i].left, place.top + places[i].top,
                     places[i].width, places[i].height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The widest of the text's lines, trailing spaces aside (a wrapped line
// breaks after them).
int widestLine(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    int widest = 0;
    std::size_t start = 0;
    // For "ab \r\ncd" the first pass finds the end at 3, steps back over the space to 2 and
    // measures "ab"; the next starts at 5 and measures "cd". Start then becomes 9, past the length
    // of 7, and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        std::size_t last = end;
        while (last > start && text[last - 1] == L' ')
            --last;
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data() + start, static_cast<int>(last - start), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
        start = end + 2;
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return widest;
}

// A memo shows its lines whole where its font would wrap one of them and a
// narrow face of the same height fits them all; the memo's font stays the
// one it was given.
void fitLines(TMemo& memo) {
    HWND edit = memo.peer().hwnd;
    RECT format{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // The formatting rectangle is the area the edit wraps its text in, which is narrower than the
    // window. A memo that has no width yet gives no room and keeps its own font.
    const int room = format.right - format.left;
    const std::wstring text = win32::windowText(edit);
    const TFont& wanted = memo.Font();
    const int dpi = memo.Owner().peer().dpi;
    // The search starts from the memo's own font, not from the one the edit shows now, so a narrow
    // face chosen earlier is given up once the text fits without it.
    HFONT chosen = win32::font(wanted, dpi);
    if (room > 0 && widestLine(chosen, text) > room) {
        for (const std::string& face : narrowFontStandIns()) {
            if (!win32::installed(win32::wide(face)))
                continue;
            TFont narrow = wanted;
            narrow.Name = face;
            if (HFONT candidate = win32::font(narrow, dpi); widestLine(candidate, text) <= room) {
                chosen = candidate;
                break;
            }
        }
    }
    if (reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)) != chosen)
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
}

} // namespace

// TLabel

TLabel::TLabel(TForm& Owner) : TControl(Owner, makePeer(Owner, L"STATIC", SS_LEFT | SS_NOPREFIX)) {
    // After a change of DPI the form first applies the new font and the designed bounds; this then
    // replaces that size with the one the caption needs.
    peer().refit = [this] { autoSize(); };
}

std::string TLabel::Caption() const {
    return textOf(peer().hwnd);
}

void TLabel::SetCaption(const std::string& caption) {
    setText(peer().hwnd, caption);
    autoSize();
}

void TLabel::autoSize() {
    // Measures the text the window holds now, so a caption must be set before this is called. An
    // empty caption gives a label one pixel wide and one line high; the top left corner stays
    // where it is.
    const TextSize size = measure(win32::fontOf(*this), win32::windowText(peer().hwnd));
    SetWindowPos(peer().hwnd, nullptr, 0, 0, std::max(1, size.width), size.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// TButton

TButton::TButton(TForm& Owner) : TControl(Owner, makePeer(Owner, L"BUTTON", BS_PUSHBUTTON)) {
    // Reached through the form's WM_COMMAND, for a mouse click as well as for the Enter key, which
    // sends the same notification. OnClick runs inside Dispatch, so that an exception from the
    // handler does not travel through the window procedure.
    peer().command = [this](HWND from, int code) {
        if (code != BN_CLICKED || !IsWindowEnabled(from))
            return;
        Application().Dispatch([this] {
            if (OnClick)
                OnClick(this);
        });
    };
}

std::string TButton::Caption() const {
    return textOf(peer().hwnd);
}
void TButton::SetCaption(const std::string& caption) {
    setText(peer().hwnd, caption);
}

// TRadioGroup: a group box with the buttons beside it in the form (a group
// box passes no notification on), each button pointing to the group.

class TRadioGroup::ItemList final : public TStrings {
  public:
    explicit ItemList(TRadioGroup& group) : group_(group) {}

    void Clear() override {
        // The windows are destroyed before their handles are dropped from the list. selectionSet
        // comes last, when no button is left and checkedButton gives -1.
        for (HWND button : buttons())
            DestroyWindow(button);
        buttons().clear();
        group_.selectionSet();
    }
    void Add(const std::string& text) override {
        // The buttons are created with the group's peer, which is how their clicks reach the
        // group's command. Only the first carries WS_GROUP; those after it belong to its group,
        // where the arrow keys move and checking one unchecks the others. A button added to a
        // disabled group starts disabled.
        TControl::Peer& peer = group_.peer();
        const bool first = buttons().empty();
        HWND button = win32::createChild(group_.Owner(), peer, L"BUTTON",
                                         BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0) |
                                             (IsWindowEnabled(peer.hwnd) ? 0 : WS_DISABLED),
                                         0, win32::wide(text), win32::fontOf(group_));
        // The buttons of a group follow one another in the dialog keys' order
        // (a new window comes last among its siblings).
        HWND previous = first ? peer.hwnd : buttons().back();
        if (GetWindow(previous, GW_HWNDNEXT) != button)
            SetWindowPos(button, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The button joins the list after its predecessor was looked up with back(), and before
        // arrange and updateTabStops, which both work on the list.
        buttons().push_back(button);
        group_.arrange();
        updateTabStops();
    }
    int Count() const override { return static_cast<int>(group_.peer().parts.size()); }
    std::string Strings(int index) const override {
        return index >= 0 && index < Count() ? textOf(group_.peer().parts[index]) : std::string();
    }

    // The check marks in the windows are the only record of the selection here; -1 means that no
    // button is checked.
    int checkedButton() const {
        const std::vector<HWND>& all = group_.peer().parts;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (SendMessageW(all[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
                return static_cast<int>(i);
        return -1;
    }

    // Only the checked button takes the focus by Tab (the first when none is).
    void updateTabStops() {
        const std::vector<HWND>& all = buttons();
        // A negative tab order gives -1, which matches no button, so they all lose the tab stop.
        // Otherwise, with the second of three checked, stop is 1; with none checked, -1 is raised
        // to 0.
        const int stop = group_.TabOrder() < 0 ? -1 : std::max(0, checkedButton());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const LONG_PTR style = GetWindowLongPtrW(all[i], GWL_STYLE);
            const LONG_PTR wanted =
                static_cast<int>(i) == stop ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP};
            if (wanted != style)
                SetWindowLongPtrW(all[i], GWL_STYLE, wanted);
        }
    }

    std::vector<HWND>& buttons() { return group_.peer().parts; }

  private:
    TRadioGroup& group_;
};

TRadioGroup::TRadioGroup(TForm& Owner)
    : TControl(Owner, makePeer(Owner, L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS)),
      items_(std::make_unique<ItemList>(*this)) {
    // The form calls this each time it is shown, but the buttons are arranged only if arrange was
    // put off in the meantime. The form skips child windows that are not the peer's main one, so
    // the buttons sharing this peer do not set it off again.
    peer().beforeShow = [this] {
        if (!peer().layoutPending)
            return;
        peer().layoutPending = false;
        arrangeButtons(items_->buttons(), columns_, *this);
    };
    // An automatic radio button has already moved the check mark when its click is notified, so
    // updateTabStops finds the new selection. The frame shares this peer, and its own
    // notifications are ignored.
    peer().command = [this](HWND from, int code) {
        if (code != BN_CLICKED || from == peer().hwnd)
            return;
        items_->updateTabStops();
        selectionMayHaveChanged();
    };
}

// Defined here, where ItemList is a complete type, as the unique_ptr holding it needs in order to
// delete it.
TRadioGroup::~TRadioGroup() = default;

std::string TRadioGroup::Caption() const {
    return textOf(peer().hwnd);
}
void TRadioGroup::SetCaption(const std::string& caption) {
    setText(peer().hwnd, caption);
}

TStrings& TRadioGroup::Items() {
    return *items_;
}

int TRadioGroup::ItemIndex() const {
    return items_->checkedButton();
}

void TRadioGroup::SetItemIndex(int index) {
    settingIndex_ = true;
    const std::vector<HWND>& all = items_->buttons();
    // Each button is told its state, because BM_SETCHECK does not uncheck the others in the group.
    // An index that matches no button, such as -1, clears the selection, and the tab stop then
    // falls to the first button.
    for (std::size_t i = 0; i < all.size(); ++i)
        SendMessageW(all[i], BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    selectionSet();
    items_->updateTabStops();
    settingIndex_ = false;
}

void TRadioGroup::SetTabOrder(int order) {
    // The base class stores the order, which updateTabStops reads, and may make the frame a tab
    // stop. The frame takes no focus, so that style is removed again and the stop given to one of
    // the buttons.
    TControl::SetTabOrder(order);
    HWND frame = peer().hwnd;
    SetWindowLongPtrW(frame, GWL_STYLE,
                      GetWindowLongPtrW(frame, GWL_STYLE) & ~LONG_PTR{WS_TABSTOP});
    items_->updateTabStops();
}

// While its form is hidden the group arranges its buttons once, when the form
// is first shown, not again for every button added.
void TRadioGroup::arrange() {
    if (!IsWindowVisible(Owner().peer().hwnd)) {
        peer().layoutPending = true;
        return;
    }
    arrangeButtons(items_->buttons(), columns_, *this);
}

// TListBox

class TListBox::ItemList final : public TStrings {
  public:
    explicit ItemList(HWND& list) : list_(list) {}
    void Clear() override { SendMessageW(list_, LB_RESETCONTENT, 0, 0); }
    void Add(const std::string& text) override {
        SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::wide(text).c_str()));
    }
    int Count() const override { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
    std::string Strings(int index) const override {
        const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, index, 0);
        if (length == LB_ERR)
            return {};
        // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes: "abc" has length
        // 3, needs room for 4, and is cut back to the 3 characters copied. An index outside the
        // list has already given an empty string above.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT copied =
            SendMessageW(list_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
        return win32::utf8(text);
    }

  private:
    HWND& list_;
};

TListBox::TListBox(TForm& Owner)
    : TControl(Owner, makePeer(Owner, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
                               WS_EX_CLIENTEDGE)),
      items_(std::make_unique<ItemList>(peer().hwnd)) {}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() {
    return *items_;
}

int TListBox::ItemIndex() const {
    const LRESULT selected = SendMessageW(peer().hwnd, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void TListBox::SetItemIndex(int index) {
    // An index outside the list becomes -1, which removes the selection.
    SendMessageW(peer().hwnd, LB_SETCURSEL, index >= 0 && index < items_->Count() ? index : -1, 0);
}

void TListBox::SetItemHeight(int height) {
    // The peer keeps the height as given, in pixels at 96 DPI, while the list box gets the scaled
    // one: 16 is sent as 32 at 192 DPI.
    peer().itemHeight = height;
    SendMessageW(peer().hwnd, LB_SETITEMHEIGHT, 0, win32::scaled(height, Owner().peer().dpi));
}

// TMemo: a multi-line edit. Its lines are the text's lines, divided by CR LF;
// the lines the edit shows wrapped at its width are not counted.

class TMemo::LineList final : public TStrings {
  public:
    explicit LineList(HWND& edit) : edit_(edit) {}
    void Clear() override {
        SetWindowTextW(edit_, L"");
        added_ = 0;
    }
    void Add(const std::string& text) override {
        std::wstring line;
        for (const wchar_t c : win32::wide(text)) {
            // An edit breaks lines only at CR LF, so a lone LF gets its CR while an existing CR LF
            // is left alone. One call can therefore add several lines: "a\nb" adds two.
            if (c == L'\n' && (line.empty() || line.back() != L'\r'))
                line += L'\r';
            line += c;
        }
        // Count, not the text, decides whether a divider is needed. After Add("") the text is
        // still empty but holds one line, so Add("x") makes it "\r\nx", two lines.
        std::wstring whole = Count() == 0 ? line : win32::windowText(edit_) + L"\r\n" + line;
        SetWindowTextW(edit_, whole.c_str());
        ++added_;
        win32::peerOf(edit_)->layoutPending = true;
        // Puts the caret at the start and scrolls to it, so that the memo shows its beginning, not
        // its end, after lines are added.
        SendMessageW(edit_, EM_SETSEL, 0, 0);
        SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    }
    int Count() const override { return static_cast<int>(lines().size()); }
    std::string Strings(int index) const override {
        const std::vector<std::wstring> all = lines();
        return index >= 0 && index < static_cast<int>(all.size()) ? win32::utf8(all[index])
                                                                  : std::string();
    }

  private:
    std::vector<std::wstring> lines() const {
        const std::wstring text = win32::windowText(edit_);
        std::vector<std::wstring> result;
        // An empty text is no lines after Clear but one blank line after Add(""); added_ tells the
        // two apart. A text ending in CR LF has a blank last line, so "a\r\n" gives "a" and "".
        if (text.empty() && added_ == 0)
            return result;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find(L"\r\n", start);
            result.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
            if (end == std::wstring::npos)
                return result;
            start = end + 2;
        }
    }

    // A reference to the peer's handle, not a copy: SetScrollBars replaces the window, and the
    // list must then work on the new one.
    HWND& edit_;
    int added_ = 0;
};

TMemo::TMemo(TForm& Owner)
    : TControl(Owner, makePeer(Owner, L"EDIT", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                               WS_EX_CLIENTEDGE)),
      lines_(std::make_unique<LineList>(peer().hwnd)) {
    // No limit but the edit's own.
    SendMessageW(peer().hwnd, EM_SETLIMITTEXT, 0, 0);
    peer().beforeShow = [this] {
        if (!peer().layoutPending)
            return;
        peer().layoutPending = false;
        fitLines(*this);
    };
    // Fits at once, whatever layoutPending says, since the form has just applied the memo's own
    // font and new bounds.
    peer().refit = [this] { fitLines(*this); };
}

TMemo::~TMemo() = default;

TStrings& TMemo::Lines() {
    return *lines_;
}

// An edit takes its scroll bars when it is created: it is made again with
// the other style, in the same place, with the same text.
void TMemo::SetScrollBars(TScrollStyle style) {
    Peer& memo = peer();
    HWND old = memo.hwnd;
    // The style is read from the live window, so whether it is visible, disabled or a tab stop
    // carries over to the new one; just the scroll bar differs.
    const LONG_PTR current = GetWindowLongPtrW(old, GWL_STYLE);
    const bool vertical = style == TScrollStyle::ssVertical;
    if (((current & WS_VSCROLL) != 0) == vertical)
        return;
    const auto newStyle =
        static_cast<DWORD>((current & ~LONG_PTR{WS_VSCROLL}) | (vertical ? WS_VSCROLL : 0));
    const RECT place = bounds(*this);
    const int left = place.left, top = place.top;
    const int width = place.right - place.left, height = place.bottom - place.top;
    HWND fresh = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(old, GWL_EXSTYLE)), L"EDIT",
                                 win32::windowText(old).c_str(), newStyle, left, top, width, height,
                                 GetParent(old),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(old))),
                                 GetModuleHandleW(nullptr), nullptr);
    // The old window is still untouched at this point, so a failure leaves the memo as it was.
    if (!fresh)
        throw std::runtime_error("Cannot create a window of the class EDIT");
    SetWindowLongPtrW(fresh, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&memo));
    // Takes the old window's position among its siblings, which is the dialog keys' order, and so
    // must come before the old one is destroyed.
    SetWindowPos(fresh, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Cut off from the peer first, so that messages sent while the old window is destroyed do not
    // find the memo through it.
    SetWindowLongPtrW(old, GWLP_USERDATA, 0);
    DestroyWindow(old);
    memo.hwnd = fresh;
    // The form remembers the control that last had the focus by its handle, which would otherwise
    // name a destroyed window.
    if (Owner().peer().focus == old)
        Owner().peer().focus = fresh;
    // The text limit and the font belong to the window and do not come with its style or text, so
    // both are set again, once the peer holds the new handle.
    SendMessageW(fresh, EM_SETLIMITTEXT, 0, 0);
    win32::applyFont(*this);
}

} // namespace rivure
