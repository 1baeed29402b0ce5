#include "toolkit/forms.h"

#include "toolkit/controls.h"
#include "toolkit/shared.h"
#include "toolkit/win32/win32_support.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace rivure {

namespace {

constexpr const wchar_t* FormClass = L"RIVUreForm";

TForm* formOf(HWND window) {
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A control of form that takes the focus by Tab, first in the tab order.
HWND firstTabStop(HWND form) {
    return GetNextDlgTabItem(form, nullptr, FALSE);
}

BOOL CALLBACK prepareToShow(HWND child, LPARAM) {
    TControl::Peer* peer = win32::peerOf(child);
    if (peer && peer->hwnd == child && peer->beforeShow)
        peer->beforeShow();
    return TRUE;
}

LRESULT colours(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dc = reinterpret_cast<HDC>(wParam);
    const TControl::Peer* peer = win32::peerOf(reinterpret_cast<HWND>(lParam));
    if (!peer || !peer->control)
        return DefWindowProcW(form, message, wParam, lParam);
    const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    const int background = field ? COLOR_WINDOW : COLOR_BTNFACE;
    const TColor wanted = peer->control->Font().Color;
    SetTextColor(dc, (wanted & 0x80000000u)
                         ? win32::colour(wanted)
                         : readableColour(wanted, GetSysColor(background),
                                          GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT),
                                          win32::highContrast()));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// The form and its controls at another DPI, the window's top left corner
// where Windows suggests.
void rescale(TForm& form, int dpi, const RECT& suggested) {
    TForm::Peer& peer = form.peer();
    if (dpi <= 0 || dpi == peer.dpi)
        return;
    peer.dpi = dpi;
    for (TControl* control : peer.controls) {
        const RECT designed = control->peer().designed;
        win32::applyFont(*control);
        control->SetBounds(designed.left, designed.top, designed.right, designed.bottom);
        if (control->peer().refit)
            control->peer().refit();
    }
    const RECT& outer = peer.designed;
    const SIZE size = win32::outerSize(peer.hwnd, outer.right, outer.bottom, dpi);
    SetWindowPos(peer.hwnd, nullptr, suggested.left, suggested.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Minimising the main form minimises the program: the other forms shown go
// with it and come back with it.
void minimiseTogether(TForm& form, HWND window, WPARAM how) {
    if (form.Application().MainForm() != &form)
        return;
    struct Change {
        HWND main;
        bool minimised;
    } change{window, how == SIZE_MINIMIZED};
    if (!change.minimised && how != SIZE_RESTORED && how != SIZE_MAXIMIZED)
        return;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND other, LPARAM data) -> BOOL {
            const Change& change = *reinterpret_cast<const Change*>(data);
            TForm* form = win32::isForm(other) && other != change.main ? formOf(other) : nullptr;
            if (!form)
                return TRUE;
            if (change.minimised && IsWindowVisible(other)) {
                form->peer().hiddenWithMain = true;
                ShowWindow(other, SW_HIDE);
            } else if (!change.minimised && form->peer().hiddenWithMain) {
                form->peer().hiddenWithMain = false;
                ShowWindow(other, SW_SHOWNOACTIVATE);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&change));
}

LRESULT handleFormMessage(TForm& form, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        form.Close();
        return 0;
    case WM_SHOWWINDOW:
        if (wParam)
            EnumChildWindows(window, prepareToShow, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window, focus))
                form.peer().focus = focus;
        } else if (!HIWORD(wParam)) {
            HWND focus = form.peer().focus;
            if (!focus || !IsWindow(focus) || !IsWindowEnabled(focus) || !IsWindowVisible(focus))
                focus = firstTabStop(window);
            if (focus)
                SetFocus(focus);
        }
        return 0;
    case WM_SETFOCUS:
        if (HWND focus = form.peer().focus; focus && IsWindow(focus) && IsWindowEnabled(focus))
            SetFocus(focus);
        else if (HWND first = firstTabStop(window))
            SetFocus(first);
        return 0;
    case WM_NEXTDLGCTL: {
        // Sent by IsDialogMessage and by a multi-line edit for Tab.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                           : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
        if (next)
            SetFocus(next);
        return 0;
    }
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        TControl::Peer* peer = win32::peerOf(from);
        if (from && peer && peer->command && IsChild(window, from))
            peer->command(from, HIWORD(wParam));
        return 0;
    }
    case WM_DPICHANGED:
        rescale(form, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SIZE:
        minimiseTogether(form, window, wParam);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return colours(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// No C++ exception leaves a window procedure: the handlers run through
// Dispatch, and anything else is shown here.
LRESULT CALLBACK formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm* form = formOf(window);
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        return handleFormMessage(*form, window, message, wParam, lParam);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        form->Application().Dispatch([&] { std::rethrow_exception(error); });
    }
    return 0;
}

} // namespace

namespace win32 {

bool isForm(HWND window) {
    wchar_t name[32];
    return window && GetClassNameW(window, name, 32) > 0 && std::wstring(name) == FormClass;
}

void registerClasses() {
    static bool registered = false;
    if (registered)
        return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProcedure;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The program's icon, in the title bar's size and in Alt+Tab's.
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    if (!form.hIcon)
        form.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = FormClass;
    WNDCLASSEXW application = form;
    application.lpfnWndProc = DefWindowProcW;
    application.lpszClassName = ApplicationClass;
    if (!RegisterClassExW(&form) || !RegisterClassExW(&application))
        throw std::runtime_error("Cannot register the window classes");
    registered = true;
}

} // namespace win32

// TComponent, TControl

TControl::TControl(TForm& Owner, std::unique_ptr<Peer> peer)
    : TComponent(Owner), peer_(std::move(peer)) {
    peer_->control = this;
    Owner.controls_.push_back(this);
    Owner.peer().controls.push_back(this);
}

TControl::~TControl() = default;

namespace {

// The control's bounds in its form at 96 DPI: left, top, width, height.
RECT boundsInParent(const TControl& control) {
    HWND window = control.peer().hwnd;
    RECT bounds{};
    GetWindowRect(window, &bounds);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    const int dpi = control.Owner().peer().dpi;
    return {MulDiv(bounds.left, 96, dpi), MulDiv(bounds.top, 96, dpi),
            MulDiv(bounds.right - bounds.left, 96, dpi),
            MulDiv(bounds.bottom - bounds.top, 96, dpi)};
}

} // namespace

int TControl::Left() const {
    return boundsInParent(*this).left;
}
int TControl::Top() const {
    return boundsInParent(*this).top;
}
int TControl::Width() const {
    return boundsInParent(*this).right;
}
int TControl::Height() const {
    return boundsInParent(*this).bottom;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    peer_->designed = {left, top, width, height};
    const int dpi = Owner().peer().dpi;
    MoveWindow(peer_->hwnd, win32::scaled(left, dpi), win32::scaled(top, dpi),
               win32::scaled(width, dpi), win32::scaled(height, dpi), TRUE);
}

bool TControl::Enabled() const {
    return IsWindowEnabled(peer_->hwnd) != FALSE;
}
// A control disabled while it has the focus gives it to the next tab stop
// first: a disabled window keeps the focus and takes no keys.
void TControl::SetEnabled(bool enabled) {
    HWND focus = GetFocus();
    const bool focused =
        focus && (focus == peer_->hwnd ||
                  std::find(peer_->parts.begin(), peer_->parts.end(), focus) != peer_->parts.end());
    if (!enabled && focused) {
        HWND form = Owner().peer().hwnd;
        HWND next = GetNextDlgTabItem(form, focus, FALSE);
        while (next && next != focus &&
               (next == peer_->hwnd ||
                std::find(peer_->parts.begin(), peer_->parts.end(), next) != peer_->parts.end()))
            next = GetNextDlgTabItem(form, next, FALSE);
        SetFocus(next && next != focus ? next : form);
    }
    EnableWindow(peer_->hwnd, enabled);
    for (HWND part : peer_->parts)
        EnableWindow(part, enabled);
}

void TControl::applyFont() {
    win32::applyFont(*this);
}

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    const LONG_PTR style = GetWindowLongPtrW(peer_->hwnd, GWL_STYLE);
    SetWindowLongPtrW(peer_->hwnd, GWL_STYLE,
                      order >= 0 ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
}

// TForm

TForm::TForm(TApplication& application)
    : TComponent(*this), application_(application), peer_(std::make_unique<Peer>()) {
    // The main form (the first) has no owner, and so the taskbar button;
    // the others are owned by the hidden application window, so that they
    // have none and still come in front of the main form when clicked.
    HWND owner = application.MainForm() ? win32::applicationWindow : nullptr;
    peer_->hwnd = CreateWindowExW(0, FormClass, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!peer_->hwnd)
        throw std::runtime_error("Cannot create a window");
    SetWindowLongPtrW(peer_->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    peer_->dpi = win32::dpiOf(peer_->hwnd);
    win32::giveIcon(peer_->hwnd);
}

TForm::~TForm() {
    // The windows go first, so that no message reaches a control being destroyed.
    SetWindowLongPtrW(peer_->hwnd, GWLP_USERDATA, 0);
    for (TControl* control : controls_) {
        SetWindowLongPtrW(control->peer().hwnd, GWLP_USERDATA, 0);
        for (HWND part : control->peer().parts)
            SetWindowLongPtrW(part, GWLP_USERDATA, 0);
    }
    DestroyWindow(peer_->hwnd);
    components_.clear();
}

std::string TForm::Caption() const {
    return win32::utf8(win32::windowText(peer_->hwnd));
}
void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(peer_->hwnd, win32::wide(caption).c_str());
}

void TForm::applyBounds() {
    peer_->designed = {left_, top_, width_, height_};
    const SIZE size = win32::outerSize(peer_->hwnd, width_, height_, peer_->dpi);
    SetWindowPos(peer_->hwnd, nullptr, win32::scaled(left_, peer_->dpi),
                 win32::scaled(top_, peer_->dpi), size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    peer_->placed = false;
}

// Once, when the form is first shown: the outer size is the defined one,
// scaled, grown where the frame is thicker than the design's. A centred form
// is centred on the work area (the screen without the taskbar); any other
// goes to its defined place, moved the least distance that keeps it wholly
// on the work area.
void TForm::placeOnScreen() {
    peer_->placed = true;
    const int dpi = peer_->dpi;
    const SIZE size = win32::outerSize(peer_->hwnd, width_, height_, dpi);
    const bool centred = position_ == TPosition::poScreenCenter;
    const POINT defined{win32::scaled(left_, dpi), win32::scaled(top_, dpi)};
    const RECT wanted{defined.x, defined.y, defined.x + size.cx, defined.y + size.cy};
    HMONITOR monitor = centred ? MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)
                               : MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST);
    const POINT place = win32::placeOnWorkArea(
        monitor, centred ? std::nullopt : std::optional<POINT>(defined), size);
    SetWindowPos(peer_->hwnd, nullptr, place.x, place.y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::applyFont() {
    for (TControl* control : controls_)
        if (!control->font_)
            control->applyFont();
}

void TForm::Show() {
    HWND window = peer_->hwnd;
    if (!peer_->placed)
        placeOnScreen();
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    // Already active, it gets no activation that would give a control the
    // focus: the first tab stop takes it when none of its controls has it.
    HWND focus = GetFocus();
    if (GetActiveWindow() == window && (!focus || !IsChild(window, focus)))
        if (HWND first = firstTabStop(window))
            SetFocus(first);
}

void TForm::Hide() {
    ShowWindow(peer_->hwnd, SW_HIDE);
}
bool TForm::Visible() const {
    return IsWindowVisible(peer_->hwnd) != FALSE;
}

// The dialog keys follow the windows' order among their siblings: the
// controls that take the focus come first, in tab order, each a group of its
// own for the arrow keys, a radio group's buttons together as one group.
void TForm::ApplyTabOrder() {
    const std::vector<TControl*> ordered = controlsInTabOrder();
    HWND previous = HWND_TOP;
    auto follow = [&](HWND window) {
        SetWindowPos(window, previous, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        previous = window;
    };
    for (TControl* control : ordered) {
        const TControl::Peer& peer = control->peer();
        if (peer.parts.empty()) {
            follow(peer.hwnd);
            continue;
        }
        for (HWND part : peer.parts)
            follow(part);
        // A group's frame lies below everything, so that it never paints over
        // its buttons.
        SetWindowPos(peer.hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
}

} // namespace rivure
