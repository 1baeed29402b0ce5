/*
 * Shared plumbing for the windows behind the toolkit: text conversion, fonts, scaling from 96 DPI,
 * child windows and modal dialogs. A control's font goes from fontOf to font, which asks faceFor
 * for an installed face, scales the height and keeps the handle in a cache. runModal disables the
 * thread's other visible windows, and for a dialog without an owner sets a hook that centres it,
 * followed by a timer that centres it once more. The caches and the hook's state are plain statics
 * without a lock, so these calls belong on the one thread that runs the windows.
 */
#include "toolkit/win32/win32_support.h"

#include "toolkit/shared.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace rivure::win32 {

HWND applicationWindow = nullptr;

namespace {

// Converts in two passes: the call without a buffer returns the length, the second fills a string
// of that size. The size is passed explicitly, so embedded nulls survive and no terminator is
// counted. Empty input and a failed conversion both give an empty string; a caller that must tell
// them apart tests text itself, as wide does.
std::wstring decode(UINT codePage, DWORD flags, const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, result.data(), length);
    return result;
}

// The reverse of decode, with the same two passes and the same empty result on failure.
// usedDefault must be null when codePage is CP_UTF8, because Windows refuses the call otherwise.
std::string encode(UINT codePage, DWORD flags, const std::wstring& text, BOOL* usedDefault) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, usedDefault);
    if (length <= 0)
        return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), size, result.data(), length, nullptr,
                        usedDefault);
    return result;
}

// In their order of preference where a bitmap face cannot be scaled: the
// design font's advances at the same height, Windows' outline version of
// MS Sans Serif, then the stand-ins.
constexpr std::array<const wchar_t*, 4> OutlineFaces = {L"FreeSans", L"Microsoft Sans Serif",
                                                        L"Liberation Sans", L"Arial"};

// Asks about the font that GDI really selected, which may differ from the one requested. The
// previous font goes back into the screen DC before the release, so that font is free to delete
// the handle afterwards. A failed query counts as not outline.
bool isOutline(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    const bool found = GetTextMetricsW(screen, &metrics) != FALSE;
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return found && (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0;
}

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: one match is enough.
    return 0;
}

} // namespace

bool installed(const std::wstring& face) {
    // An empty name would make the enumeration list every family and so count as found.
    // LF_FACESIZE includes the terminator, so the longest name accepted is 31 characters.
    if (face.empty() || face.size() >= LF_FACESIZE)
        return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // copy writes no terminator; the zeroed structure supplies it.
    face.copy(wanted.lfFaceName, face.size());
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

namespace {

std::wstring faceFor(const std::string& name) {
    static std::map<std::string, std::wstring> chosen;
    if (const auto found = chosen.find(name); found != chosen.end())
        return found->second;
    std::wstring face = wide(name);
    if (!installed(face)) {
        for (const std::string& standIn : fontStandIns()) {
            if (installed(wide(standIn))) {
                face = wide(standIn);
                break;
            }
        }
    }
    chosen.emplace(name, face);
    return face;
}

// The window to own a modal box: the active form of this thread, else none.
HWND modalOwner() {
    HWND active = GetActiveWindow();
    if (active && IsWindowVisible(active))
        return active;
    return nullptr;
}

// The whole window on the work area of the primary monitor, centred there.
void centreOnWorkArea(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    const POINT place =
        placeOnWorkArea(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), std::nullopt, size);
    SetWindowPos(window, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// While an ownerless dialog opens: the first top-level dialog of this thread
// to be activated is centred on the work area, and again once its loop runs
// (a file dialog may still change its size after it is activated).
HHOOK centring = nullptr;
HWND centred = nullptr;
// The pending timer's identifier, or 0 when none is pending; centreDialog tests it so that two
// timers never run at once.
UINT_PTR centringAgain = 0;

// Runs from the dialog's own message loop. A timer repeats until it is killed, so it is stopped
// first and acts once. The dialog may have closed before the timer message arrived, hence the
// IsWindow test.
void CALLBACK centreAgain(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, centringAgain);
    centringAgain = 0;
    if (centred && IsWindow(centred)) {
        centreOnWorkArea(centred);
        giveIcon(centred);
    }
    centred = nullptr;
}

LRESULT CALLBACK centreDialog(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        auto* window = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        // #32770 is the window class of standard dialogs. Child dialogs, such as the pages inside
        // a file dialog, have another root and are passed over.
        if (std::wstring(name) == L"#32770" && GetWindow(window, GW_OWNER) == nullptr &&
            GetAncestor(window, GA_ROOT) == window) {
            centreOnWorkArea(window);
            giveIcon(window);
            centred = window;
            if (centringAgain == 0)
                centringAgain = SetTimer(nullptr, 0, 0, centreAgain);
            // The hook removes itself after the first match, so dialogs opened from this one stay
            // where they are. Clearing the handle also keeps runModal's cleanup from unhooking it
            // a second time.
            UnhookWindowsHookEx(centring);
            centring = nullptr;
        }
    }
    // The next hook's answer is passed on, since a nonzero result here would prevent the
    // activation.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// What disableOne receives through the enumeration's LPARAM. windows lists just those that were
// enabled before, so a nested runModal leaves alone the windows its outer call had disabled, and
// the outer call enables them when it ends.
struct Disabling {
    HWND owner;
    std::vector<HWND> windows;
};

BOOL CALLBACK disableOne(HWND window, LPARAM data) {
    auto& disabling = *reinterpret_cast<Disabling*>(data);
    // The owner is disabled by the dialog itself, which enables it again before
    // it goes, so that the owner becomes the active window once more. Hidden
    // windows (a hidden form, the input method's) are left as they are.
    if (window != disabling.owner && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabling.windows.push_back(window);
    }
    return TRUE;
}

} // namespace

// The two sizes are loaded separately, because LoadIconW gives the large system size and shrinking
// that would blur the title bar's icon. Where the program has no such resource nothing is sent,
// and the window keeps the icon it had.
void giveIcon(HWND window) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    if (HICON icon = LoadIconW(program, MAKEINTRESOURCEW(1)))
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    if (HANDLE icon =
            LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                       GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR))
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

std::wstring wide(const std::string& text) {
    // The strict flag makes invalid UTF-8 fail instead of turning into replacement characters, and
    // that failure is what leads to the ANSI attempt. A lone byte E9, for example, is no complete
    // UTF-8 sequence, but is é in code page 1252.
    std::wstring result = decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (result.empty() && !text.empty())
        result = decode(CP_ACP, 0, text);
    return result;
}

std::string utf8(const std::wstring& text) {
    return encode(CP_UTF8, 0, text, nullptr);
}

// Converts and then converts back: only an exact round trip counts. On false, result is left
// untouched; an empty name gives true and an empty result.
bool toAnsi(const std::wstring& name, std::string& result) {
    const UINT codePage = GetACP();
    BOOL usedDefault = FALSE;
    // With UTF-8 as the ANSI code page, Windows accepts neither the best-fit flag nor usedDefault.
    // There an unpaired surrogate makes encode fail, and its empty result then differs from name
    // below.
    std::string ansi = codePage == CP_UTF8
                           ? encode(CP_UTF8, WC_ERR_INVALID_CHARS, name, nullptr)
                           : encode(codePage, WC_NO_BEST_FIT_CHARS, name, &usedDefault);
    // Best-fit letters and replacement characters would name another file.
    if (usedDefault || decode(codePage, 0, ansi) != name)
        return false;
    result = std::move(ansi);
    return true;
}

std::wstring fromAnsi(const std::string& text) {
    return decode(CP_ACP, 0, text);
}

std::wstring windowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    // GetWindowTextW writes a terminator, so the buffer has one place more than the text. The
    // reported length may exceed the real one, so the string is cut to what was copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// The cache owns the handles and gives the same one to every caller with an equal key, so callers
// must not delete it. The key holds the DPI, so a form moved to another scale gets a new entry
// while the old one stays valid for other forms.
HFONT font(const TFont& font, int dpi) {
    using Key = std::tuple<std::string, int, TFontCharset, int>;
    static std::map<Key, HFONT> fonts;
    const Key key{font.Name, font.Height, font.Charset, dpi};
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    LOGFONTW wanted{};
    // As in LOGFONT: negative, the characters' height; positive, the cell's.
    const FontHeight height = fontHeightOf(font.Height);
    // The sign survives the scaling: 11 pixels of character height at 144 DPI give -11 * 144 / 96
    // = -16.5, which MulDiv rounds away from zero to -17.
    wanted.lfHeight = scaled(height.cell ? height.pixels : -height.pixels, dpi);
    wanted.lfWeight = FW_NORMAL;
    wanted.lfCharSet =
        static_cast<BYTE>(font.Charset == TFontCharset::Ansi ? ANSI_CHARSET : DEFAULT_CHARSET);
    wanted.lfOutPrecision = OUT_DEFAULT_PRECIS;
    wanted.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    wanted.lfQuality = DEFAULT_QUALITY;
    wanted.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    const std::wstring face = faceFor(font.Name);
    face.copy(wanted.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    HFONT created = CreateFontIndirectW(&wanted);
    // A bitmap face (MS Sans Serif is one) has its sizes for 96 DPI only: at
    // any other DPI an outline face of the same proportions takes its place.
    for (std::size_t i = 0; dpi != 96 && created && !isOutline(created) && i < OutlineFaces.size();
         ++i) {
        if (!installed(OutlineFaces[i]))
            continue;
        LOGFONTW outline = wanted;
        // copy adds no terminator, so the old name must go first: "Arial" written over "MS Sans
        // Serif" would read "Arialns Serif".
        std::fill(std::begin(outline.lfFaceName), std::end(outline.lfFaceName), L'\0');
        std::wstring(OutlineFaces[i]).copy(outline.lfFaceName, LF_FACESIZE - 1);
        if (HFONT candidate = CreateFontIndirectW(&outline)) {
            // created is not in the cache yet, so nobody else holds it. The loop's condition then
            // tests the candidate: if GDI gave a bitmap face for it too, the next name is tried.
            DeleteObject(created);
            created = candidate;
        }
    }
    // The last resort is a stock object with its own fixed size, so dpi has no effect on it. It is
    // cached like the others.
    if (!created)
        created = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(key, created);
    return created;
}

HFONT fontOf(const TControl& control) {
    return font(control.Font(), control.Owner().peer().dpi);
}

// Rounds to the nearest pixel: at 120 DPI, 13 gives 16.25 and so 16, while 19 gives 23.75 and so
// 24. Parts scaled one by one may therefore differ by a pixel from their scaled sum.
int scaled(int value, int dpi) {
    return dpi == 96 ? value : MulDiv(value, dpi, 96);
}

namespace {

// The functions of newer systems, where there are any: Windows 10 1607
// scales each monitor's windows by its own DPI; older systems have one DPI.
template <class Function> Function user32Function(const char* name) {
    // user32 is already loaded in a program with windows, so no reference is taken or released.
    // The result is null on systems without the function, and callers must test it. Nothing checks
    // that Function matches the real signature.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

} // namespace

// The work area leaves out the taskbar. Without a usable monitor the primary one's work area
// serves, and failing that its whole screen.
POINT placeOnWorkArea(HMONITOR monitor, std::optional<POINT> wanted, SIZE size) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT area{};
    if (monitor && GetMonitorInfoW(monitor, &info))
        area = info.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    POINT place = wanted ? *wanted
                         : POINT{centredStart(area.left, area.right - area.left, size.cx),
                                 centredStart(area.top, area.bottom - area.top, size.cy)};
    // The least move that puts it wholly on the area; larger than the area,
    // its top left corner is the area's.
    place.x = std::max(area.left, std::min(place.x, area.right - size.cx));
    // The outer max decides when the window is too large. On an area from 0 to 1040, a window 600
    // high wanted at 700 moves to 440; one 1200 high would get -160, which max raises to 0, so the
    // caption stays reachable.
    place.y = std::max(area.top, std::min(place.y, area.bottom - size.cy));
    return place;
}

// A null window, or a system without the function, gets the system's single DPI.
int dpiOf(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = user32Function<GetDpiForWindow>("GetDpiForWindow");
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : systemDpi();
}

SIZE outerSize(HWND window, int width, int height, int dpi) {
    using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        user32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // The design's frame: 4-px borders and a 19-px caption.
    const int clientWidth = scaled(width - 2 * 4, dpi);
    // A design 227 high leaves 200 for the client area, 300 at 144 DPI. The whole scales to 341,
    // so a real frame of up to 41 pixels fits before the height has to grow.
    const int clientHeight = scaled(height - 2 * 4 - 19, dpi);
    RECT frame{0, 0, clientWidth, clientHeight};
    const BOOL adjusted =
        adjustForDpi ? adjustForDpi(&frame, style, FALSE, extendedStyle, static_cast<UINT>(dpi))
                     : AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    SIZE size{scaled(width, dpi), scaled(height, dpi)};
    if (adjusted) {
        size.cx = std::max<LONG>(size.cx, frame.right - frame.left);
        size.cy = std::max<LONG>(size.cy, frame.bottom - frame.top);
    }
    return size;
}

COLORREF colour(TColor color) {
    // The high bit marks a system colour, whose index is in the low byte: 0x80000005 asks for
    // GetSysColor(5). Such colours follow the user's scheme, so the result should not be kept
    // across a change of it.
    if (color & 0x80000000u)
        return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color & 0xFFFFFF);
}

bool highContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

// The slot is read without a check: the window must be one whose user data is a peer or still
// zero, which gives null.
TControl::Peer* peerOf(HWND window) {
    return window ? reinterpret_cast<TControl::Peer*>(GetWindowLongPtrW(window, GWLP_USERDATA))
                  : nullptr;
}

// The window starts with no size and at the client area's origin; the caller places it and stores
// the handle, as peer.hwnd is not set here. peer must stay at its address for as long as the
// window lives.
HWND createChild(TForm& form, TControl::Peer& peer, const wchar_t* windowClass, DWORD style,
                 DWORD extendedStyle, const std::wstring& text, HFONT font) {
    TForm::Peer& owner = form.peer();
    const auto id = static_cast<INT_PTR>(owner.nextId++);
    HWND window = CreateWindowExW(extendedStyle, windowClass, text.c_str(),
                                  WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, owner.hwnd,
                                  reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw std::runtime_error("Cannot create a window of the class " +
                                 utf8(std::wstring(windowClass)));
    // Set only after creation, so peerOf gives null for messages sent while CreateWindowExW is
    // still running.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&peer));
    SendMessageW(
        window, WM_SETFONT,
        reinterpret_cast<WPARAM>(font ? font : rivure::win32::font(form.Font(), owner.dpi)), FALSE);
    return window;
}

void applyFont(TControl& control) {
    TControl::Peer& peer = control.peer();
    const auto handle = reinterpret_cast<WPARAM>(fontOf(control));
    SendMessageW(peer.hwnd, WM_SETFONT, handle, TRUE);
    for (HWND part : peer.parts)
        SendMessageW(part, WM_SETFONT, handle, TRUE);
    // This must follow WM_SETFONT, which resets the row height. itemHeight stays in 96 DPI pixels
    // and is scaled afresh each time, so repeated changes of DPI add up no rounding errors.
    if (peer.itemHeight > 0)
        SendMessageW(peer.hwnd, LB_SETITEMHEIGHT, 0,
                     scaled(peer.itemHeight, control.Owner().peer().dpi));
    peer.layoutPending = true;
}

void runModal(const std::function<void(HWND owner)>& run) {
    // The owner is determined before the enumeration, because disableOne has to know which window
    // to leave out.
    Disabling disabling{modalOwner(), {}};
    EnumThreadWindows(GetCurrentThreadId(), disableOne, reinterpret_cast<LPARAM>(&disabling));
    // Both guards work through their destructors, so the windows are enabled and the hook removed
    // even when run throws. Windows destroyed during the dialog are skipped.
    struct Enabling {
        Disabling& disabling;
        ~Enabling() {
            for (HWND window : disabling.windows)
                if (IsWindow(window))
                    EnableWindow(window, TRUE);
        }
    } enabling{disabling};
    if (disabling.owner == nullptr && centring == nullptr)
        centring = SetWindowsHookExW(WH_CBT, centreDialog, nullptr, GetCurrentThreadId());
    // A hook that met no dialog must not outlast the call, or it would move some later, unrelated
    // one.
    struct Unhooking {
        ~Unhooking() {
            if (centring)
                UnhookWindowsHookEx(centring);
            centring = nullptr;
        }
    } unhooking;
    run(disabling.owner);
}

int messageBox(const std::wstring& text, const std::wstring& caption, UINT style) {
    int result = IDOK;
    runModal([&](HWND owner) {
        // Without an owner the box is in front, with a taskbar button.
        result = MessageBoxW(owner, text.c_str(), caption.c_str(),
                             owner ? style : style | MB_SETFOREGROUND);
        // MessageBoxW returns 0 when it could not show the box; callers then get IDOK, so they
        // need not handle a further value.
        if (result == 0)
            result = IDOK;
    });
    return result;
}

} // namespace rivure::win32
