#include "toolkit/forms.h"

#include "toolkit/controls.h"
#include "toolkit/shared.h"
#include "toolkit/win32/win32_support.h"

#include <stdexcept>

namespace rivure {

namespace {

// Presses the focused push button for Enter and keypad Enter, as a dialog
// does with its default button, once for each press: the key's auto-repeat
// (bit 30, the key was already down) is taken and does nothing. True when
// the key was taken.
bool pressFocusedButton(const MSG& message) {
    if ((message.message != WM_KEYDOWN && message.message != WM_CHAR) ||
        message.wParam != (message.message == WM_KEYDOWN ? VK_RETURN : L'\r'))
        return false;
    HWND focus = GetFocus();
    const TControl::Peer* peer = win32::peerOf(focus);
    if (!focus || focus != message.hwnd || !peer || !dynamic_cast<TButton*>(peer->control))
        return false;
    const bool repeat = (message.lParam & (LPARAM{1} << 30)) != 0;
    if (message.message == WM_KEYDOWN && !repeat && IsWindowEnabled(focus))
        SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                     reinterpret_cast<LPARAM>(focus));
    return true;
}

// Escape in a memo does nothing: a multi-line edit inside a dialog's keys
// would close its window for it.
bool escapeInMemo(const MSG& message) {
    if ((message.message != WM_KEYDOWN && message.message != WM_CHAR) ||
        message.wParam != (message.message == WM_KEYDOWN ? VK_ESCAPE : 0x1B))
        return false;
    const TControl::Peer* peer = win32::peerOf(message.hwnd);
    return peer && peer->hwnd == message.hwnd && dynamic_cast<TMemo*>(peer->control);
}

void handleMessage(MSG& message) {
    if (pressFocusedButton(message) || escapeInMemo(message))
        return;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (win32::isForm(root) && IsDialogMessageW(root, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

} // namespace

// TApplication

TApplication::TApplication(const TFileName& programName)
    : title_(applicationTitle(programName)), peer_(std::make_unique<Peer>()) {
    win32::registerClasses();
    // In the middle of the screen, of no size: dialogs owned by it, opened
    // before any form is shown, come up there.
    peer_->window =
        CreateWindowExW(0, win32::ApplicationClass, win32::wide(title_).c_str(), WS_POPUP,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!peer_->window)
        throw std::runtime_error("Cannot create the application window");
    win32::applicationWindow = peer_->window;
    SetWindowLongPtrW(peer_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TApplication::~TApplication() {
    forms_.clear();
    if (win32::applicationWindow == peer_->window)
        win32::applicationWindow = nullptr;
    DestroyWindow(peer_->window);
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form.get();
        // The main form has the taskbar button; the others, owned by the
        // hidden application window, have none.
        HWND window = form->peer().hwnd;
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    }
    forms_.push_back(std::move(form));
}

void TApplication::runLoop() {
    MSG message;
    // Until the quit that Terminate posts, which must not be left for a later
    // modal loop to find.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        handleMessage(message);
}

void TApplication::quitLoop() {
    PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the loop that waits for it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        handleMessage(message);
    }
}

int TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int style) {
    const int answer = win32::messageBox(win32::wide(text), win32::wide(caption),
                                         static_cast<UINT>(style) & (MB_TYPEMASK | MB_ICONMASK));
    return answer == IDOK || answer == IDCANCEL || answer == IDRETRY || answer == IDYES ||
                   answer == IDNO
               ? answer
               : messageBoxClosedAnswer(style);
}

void TApplication::ShowException(const std::string& message) {
    win32::messageBox(win32::wide(message + "."), win32::wide(title_), MB_OK | MB_ICONERROR);
}

} // namespace rivure
