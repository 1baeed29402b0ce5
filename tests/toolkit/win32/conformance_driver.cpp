// The conformance suite's user on the Win32 backend: the mouse and key
// messages the system posts for a user's input, handled by the toolkit's own
// message loop, and a thread timer that answers the modal windows from
// inside their modal loops.

#include "conformance/driver.h"
#include "toolkit/win32/win32_support.h"

#include <gtest/gtest.h>

#include <deque>

namespace rivure::conformance {

namespace {

UINT virtualKey(Key key) {
    switch (key) {
    case Key::Tab:
        return VK_TAB;
    case Key::Enter:
        return VK_RETURN;
    case Key::Space:
        return VK_SPACE;
    case Key::Escape:
        return VK_ESCAPE;
    case Key::Home:
        return VK_HOME;
    case Key::End:
        return VK_END;
    case Key::PageUp:
        return VK_PRIOR;
    case Key::PageDown:
        return VK_NEXT;
    case Key::Up:
        return VK_UP;
    case Key::Down:
        return VK_DOWN;
    case Key::Left:
        return VK_LEFT;
    case Key::Right:
        return VK_RIGHT;
    }
    return 0;
}

// The navigation keys share their scan codes with the numeric keypad, and bit 24 of a key message
// tells the two apart. The four keys ruled out here belong to the main block.
bool extended(Key key) {
    return key != Key::Tab && key != Key::Enter && key != Key::Space && key != Key::Escape;
}

std::string text(HWND window) {
    // WM_GETTEXT reads a dialog's controls as well as its caption.
    wchar_t buffer[4096] = {};
    // The size counts the closing zero, so at most 4095 characters come back and a longer text is
    // cut.
    SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return win32::utf8(buffer);
}

std::string className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return win32::utf8(name);
}

// The thread's visible dialog-class window (a message box or file dialog).
BOOL CALLBACK findModal(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && className(window) == "#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        // FALSE ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

// Gives null when no dialog is visible. It sees the calling thread's windows alone, so it has to
// run on the thread that shows the dialogs, as the timer's callback does.
HWND openModal() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findModal, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Children {
    std::vector<HWND> all;
};
BOOL CALLBACK noteChild(HWND window, LPARAM data) {
    reinterpret_cast<Children*>(data)->all.push_back(window);
    return TRUE;
}
// EnumChildWindows also descends into the children's own children, so controls nested in others
// are in the list too.
std::vector<HWND> children(HWND window) {
    Children found;
    EnumChildWindows(window, noteChild, reinterpret_cast<LPARAM>(&found));
    return found.all;
}

// Input is posted to the thread's queue and then handled by settle() before the call returns.
// Modal windows block their caller, so their answers are queued beforehand and tick() plays them,
// oldest first, from inside the modal loop.
class Win32Driver final : public Driver {
  public:
    // Does nothing while there is no application window yet.
    void settle() override {
        if (TApplication* application = current())
            application->ProcessMessages();
    }

    void click(TButton& button) override {
        clickAt(button.peer().hwnd, centre(button.peer().hwnd));
    }
    void click(TRadioGroup& group, int item) override {
        HWND button = group.peer().parts.at(static_cast<std::size_t>(item));
        RECT client{};
        GetClientRect(button, &client);
        // Six pixels in from the left edge and halfway down, near the start of the button however
        // wide its caption makes it.
        clickAt(button, MAKELPARAM(6, client.bottom / 2));
    }
    void click(TListBox& list, int row) override {
        HWND window = list.peer().hwnd;
        // Scrolled first, because LB_GETITEMRECT answers in client coordinates for the current
        // scroll position; a row out of view would give a point outside the window.
        SendMessageW(window, LB_SETTOPINDEX, row, 0);
        RECT item{};
        SendMessageW(window, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
        clickAt(window, MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    }

    // Posted key messages do not change what GetKeyState reports, so the thread's key table is set
    // by hand around them. The repeats come on top of the first press: 2 gives three key-downs and
    // one key-up.
    void press(Key key, bool shift, int repeats) override {
        const UINT code = virtualKey(key);
        const UINT scan = MapVirtualKeyW(code, MAPVK_VK_TO_VSC);
        // Bits 0 to 15 hold the repeat count, 1, bits 16 to 23 the scan code and bit 24 the
        // extended mark. Tab with scan code 0x0F gives 0x000F0001.
        const LPARAM base =
            1 | (static_cast<LPARAM>(scan) << 16) | (extended(key) ? LPARAM{1} << 24 : LPARAM{0});
        BYTE state[256] = {};
        GetKeyboardState(state);
        // The high bit, 0x80, means that the key is down.
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[code] = 0x80;
        SetKeyboardState(state);
        // The focus is asked for again on each round, since the key itself may move it: a repeated
        // Tab has to go to the control the last one reached.
        for (int i = 0; i <= repeats; ++i) {
            // An auto-repeat says that the key was down before.
            if (HWND focus = GetFocus())
                PostMessageW(focus, WM_KEYDOWN, code, base | (i > 0 ? LPARAM{1} << 30 : 0));
            settle();
        }
        state[code] = 0;
        SetKeyboardState(state);
        // Bits 30 and 31 say that the key was down and is now being released, as in every key-up.
        if (HWND focus = GetFocus())
            PostMessageW(focus, WM_KEYUP, code, base | (LPARAM{3} << 30));
        settle();
        // Shift is let go last, so it still counts as down while the key-up is handled.
        state[VK_SHIFT] = 0;
        SetKeyboardState(state);
    }

    bool focused(const TControl& control) override {
        HWND focus = GetFocus();
        if (!focus)
            return false;
        // A control has the focus when its own window or one of its parts has it; a radio group's
        // buttons are such parts.
        if (focus == control.peer().hwnd)
            return true;
        for (HWND part : control.peer().parts)
            if (focus == part)
                return true;
        return false;
    }
    // Gives the item's index, or -1 when the focus is on none of the group's buttons.
    int focusedItem(const TRadioGroup& group) override {
        HWND focus = GetFocus();
        const std::vector<HWND>& parts = group.peer().parts;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i] == focus)
                return static_cast<int>(i);
        return -1;
    }

    void answerMessageBox(int answer, std::function<void(const ShownBox&)> look) override {
        // The captures are copies, because the function runs from the timer long after this call
        // has returned.
        expect([answer, look](HWND box) {
            ShownBox shown{text(box), {}, {}};
            for (HWND child : children(box)) {
                const std::string kind = className(child);
                const int id = GetDlgCtrlID(child);
                // The message itself is the static control numbered 0xFFFF; other statics, such as
                // the icon, are passed over.
                if (kind == "Static" && id == 0xFFFF)
                    shown.text = text(child);
                else if (kind == "Button" && IsWindowVisible(child))
                    shown.answers.push_back(id);
            }
            if (look)
                look(shown);
            // Posted, so that the box closes after this timer callback has returned and not in the
            // middle of it.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
        });
    }

    // Without a name the dialog is looked at and cancelled. With one, the name is entered and OK
    // pressed, and the look comes last so that it can see whether the dialog refused.
    void answerFileDialog(std::optional<std::string> name,
                          std::function<void(const ShownDialog&)> look) override {
        expect([name, look](HWND dialog) {
            ShownDialog shown{text(dialog), {}, false};
            // The file types: the combo box cmb1.
            if (HWND types = GetDlgItem(dialog, 0x470)) {
                const auto count = SendMessageW(types, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    wchar_t entry[512] = {};
                    SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(entry));
                    shown.filters.push_back(win32::utf8(entry));
                }
            }
            if (!name) {
                if (look)
                    look(shown);
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // The name field: the edit of the combo box cmb13, or edt1.
            HWND field = nullptr;
            for (const int id : {0x47C, 0x480})
                if (HWND control = GetDlgItem(dialog, id)) {
                    field = control;
                    break;
                }
            if (!field) {
                // The failure is recorded without stopping, and the dialog is still cancelled;
                // otherwise its modal loop would keep the suite waiting.
                ADD_FAILURE() << "the file dialog has no name field";
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SetWindowTextW(field, win32::wide(*name).c_str());
            if (HWND edit = FindWindowExW(field, nullptr, L"Edit", nullptr))
                SetWindowTextW(edit, win32::wide(*name).c_str());
            // Sent, not posted: the dialog has dealt with OK before the lines below look at the
            // outcome.
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
            // A refusal is a message box of the dialog's own over it.
            if (HWND box = openModal(); box && box != dialog) {
                shown.refused = true;
                SendMessageW(box, WM_COMMAND, IDOK, 0);
            }
            // A dialog still on the screen after OK has not accepted the name either.
            shown.refused = shown.refused || IsWindowVisible(dialog);
            if (look)
                look(shown);
            // A dialog that stayed open must be closed here, or its modal loop would not end. It
            // may already be destroyed, hence the check of the handle first.
            if (IsWindow(dialog) && IsWindowVisible(dialog))
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }

    // An answer leaves the queue just before it runs, so this tells that each one was taken up by
    // a window.
    bool allAnswered() override { return answers_.empty(); }
    int unexpected() override { return unexpected_; }

    bool enabled(const TForm& form) override { return IsWindowEnabled(form.peer().hwnd) != FALSE; }
    bool active(const TForm& form) override { return GetActiveWindow() == form.peer().hwnd; }
    void minimise(TForm& form) override {
        ShowWindow(form.peer().hwnd, SW_MINIMIZE);
        settle();
    }
    bool minimised(const TForm& form) override { return IsIconic(form.peer().hwnd) != FALSE; }
    Rect bounds(const TForm& form) override {
        RECT r{};
        GetWindowRect(form.peer().hwnd, &r);
        // Screen coordinates; right and bottom lie just outside the window, so left 100 and right
        // 740 make a width of 640.
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    Rect workArea() override {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return {area.left, area.top, area.right - area.left, area.bottom - area.top};
    }

    // These settings belong to the whole desktop, not to this program. Theme::Light brings back
    // the colours found at the first call, whatever they were.
    void setTheme(Theme theme) override {
        // The order matters: light_ and colours use the same indexes as this table.
        static const int elements[] = {COLOR_BTNFACE, COLOR_WINDOW, COLOR_WINDOWTEXT,
                                       COLOR_BTNTEXT};
        // Saved once only, since a later call would find the colours of the theme set before it.
        if (!saved_) {
            for (std::size_t i = 0; i < 4; ++i)
                light_[i] = GetSysColor(elements[i]);
            saved_ = true;
        }
        HIGHCONTRASTW contrast{};
        contrast.cbSize = sizeof contrast;
        // Written for each theme, so that leaving high contrast also switches it off.
        contrast.dwFlags = theme == Theme::HighContrast ? HCF_HIGHCONTRASTON : 0;
        SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof contrast, &contrast, 0);
        COLORREF colours[4];
        switch (theme) {
        case Theme::Light:
            std::copy(light_, light_ + 4, colours);
            break;
        case Theme::Dark:
            colours[0] = RGB(0x35, 0x35, 0x35);
            colours[1] = RGB(0x2A, 0x2A, 0x2A);
            colours[2] = colours[3] = RGB(0xE0, 0xE0, 0xE0);
            break;
        case Theme::HighContrast:
            colours[0] = colours[1] = RGB(0, 0, 0);
            colours[2] = colours[3] = RGB(0xFF, 0xFF, 0xFF);
            break;
        }
        SetSysColors(4, elements, colours);
    }

    // The window paints itself into a bitmap in memory through WM_PRINT, so windows lying over it
    // do not show in the picture.
    Image grab(const TControl& control) override {
        HWND window = control.peer().hwnd;
        RECT r{};
        GetWindowRect(window, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first. At width 75 the pixel at x 3, y 2 is then
        // number 2 * 75 + 3 = 153.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                     PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        // GDI may hold drawing calls back in a batch; they must be finished before the bits are
        // read directly.
        GdiFlush();
        Image result{width, height, {}};
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        // The top byte of each pixel carries no colour and is masked off, leaving 0x00RRGGBB.
        for (int i = 0; i < width * height; ++i)
            result.pixels.push_back(pixels[i] & 0xFFFFFF);
        // A bitmap must be out of its device context before it is deleted, so the old one goes
        // back in first.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return result;
    }

  private:
    static TApplication* current() {
        HWND window = win32::applicationWindow;
        return window ? reinterpret_cast<TApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA))
                      : nullptr;
    }
    // A client area starts at 0, 0, so half of right and bottom is its middle: 75 by 25 gives 37,
    // 12.
    static LPARAM centre(HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        return MAKELPARAM(client.right / 2, client.bottom / 2);
    }
    // The position is in the window's client coordinates. The release carries 0 because the left
    // button is no longer down by then.
    void clickAt(HWND window, LPARAM at) {
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(window, WM_LBUTTONUP, 0, at);
        settle();
    }

    // The first expectation starts a timer without a window. Its ticks are delivered by whichever
    // message loop the thread is running, a modal window's own loop included.
    void expect(std::function<void(HWND)> answer) {
        answers_.push_back(std::move(answer));
        if (!timer_)
            timer_ = SetTimer(nullptr, 0, 10, &Win32Driver::tick);
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        auto& self = static_cast<Win32Driver&>(driver());
        HWND modal = openModal();
        // The last window dealt with is left alone, as it can stay visible for some ticks until
        // its posted answer is handled.
        if (!modal || modal == self.last_)
            return;
        self.last_ = modal;
        if (self.answers_.empty()) {
            ++self.unexpected_;
            // Cancelled as well as counted, so that an unforeseen window does not hold up the
            // suite.
            PostMessageW(modal, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // Taken off the queue before it runs: the answer sends messages, and a tick arriving
        // meanwhile must find the next answer at the front.
        auto answer = std::move(self.answers_.front());
        self.answers_.pop_front();
        answer(modal);
    }

    std::deque<std::function<void(HWND)>> answers_;
    UINT_PTR timer_ = 0;
    HWND last_ = nullptr;
    int unexpected_ = 0;
    bool saved_ = false;
    COLORREF light_[4] = {};
};

} // namespace

// tick() casts this reference back to Win32Driver, so the object returned has to stay of that
// class.
Driver& driver() {
    static Win32Driver instance;
    return instance;
}

} // namespace rivure::conformance
