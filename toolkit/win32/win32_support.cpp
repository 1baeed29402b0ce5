#include "toolkit/win32/win32_support.h"

#include "toolkit/shared.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

namespace rivure::win32 {

HWND applicationWindow = nullptr;

namespace {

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

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

} // namespace

bool installed(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE)
        return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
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

// The window to own a modal box: the active form of this thread, else the
// hidden application window.
HWND modalOwner() {
    HWND active = GetActiveWindow();
    if (active && IsWindowVisible(active))
        return active;
    return applicationWindow;
}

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

std::wstring wide(const std::string& text) {
    std::wstring result = decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (result.empty() && !text.empty())
        result = decode(CP_ACP, 0, text);
    return result;
}

std::string utf8(const std::wstring& text) {
    return encode(CP_UTF8, 0, text, nullptr);
}

bool toAnsi(const std::wstring& name, std::string& result) {
    const UINT codePage = GetACP();
    BOOL usedDefault = FALSE;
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
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

HFONT font(const TFont& font) {
    using Key = std::tuple<std::string, int, TFontCharset>;
    static std::map<Key, HFONT> fonts;
    const Key key{font.Name, font.Height, font.Charset};
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    LOGFONTW wanted{};
    // As in LOGFONT: negative, the characters' height; positive, the cell's.
    const FontHeight height = fontHeight(font.Height);
    wanted.lfHeight = height.cell ? height.pixels : -height.pixels;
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
    if (!created)
        created = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(key, created);
    return created;
}

COLORREF colour(TColor color) {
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

TControl::Peer* peerOf(HWND window) {
    return window ? reinterpret_cast<TControl::Peer*>(GetWindowLongPtrW(window, GWLP_USERDATA))
                  : nullptr;
}

HWND createChild(TForm& form, TControl::Peer& peer, const wchar_t* windowClass, DWORD style,
                 DWORD extendedStyle, const std::wstring& text, HFONT font) {
    TForm::Peer& owner = form.peer();
    const auto id = static_cast<INT_PTR>(owner.nextId++);
    HWND window = CreateWindowExW(extendedStyle, windowClass, text.c_str(),
                                  WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, owner.hwnd,
                                  reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw std::runtime_error("cannot create a window of the class " +
                                 utf8(std::wstring(windowClass)));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&peer));
    SendMessageW(window, WM_SETFONT,
                 reinterpret_cast<WPARAM>(font ? font : rivure::win32::font(owner.font)), FALSE);
    return window;
}

const TFont& effectiveFont(const TControl& control) {
    return control.peer().ownFont ? control.peer().font : control.Owner().peer().font;
}

void applyFont(TControl& control) {
    TControl::Peer& peer = control.peer();
    const auto handle = reinterpret_cast<WPARAM>(font(effectiveFont(control)));
    SendMessageW(peer.hwnd, WM_SETFONT, handle, TRUE);
    for (HWND part : peer.parts)
        SendMessageW(part, WM_SETFONT, handle, TRUE);
    if (peer.itemHeight > 0)
        SendMessageW(peer.hwnd, LB_SETITEMHEIGHT, 0, peer.itemHeight);
    peer.layoutPending = true;
}

void runModal(const std::function<void(HWND owner)>& run) {
    Disabling disabling{modalOwner(), {}};
    EnumThreadWindows(GetCurrentThreadId(), disableOne, reinterpret_cast<LPARAM>(&disabling));
    struct Enabling {
        Disabling& disabling;
        ~Enabling() {
            for (HWND window : disabling.windows)
                if (IsWindow(window))
                    EnableWindow(window, TRUE);
        }
    } enabling{disabling};
    run(disabling.owner);
}

int messageBox(const std::wstring& text, const std::wstring& caption, UINT style) {
    int result = IDOK;
    runModal([&](HWND owner) {
        result = MessageBoxW(owner, text.c_str(), caption.c_str(), style);
        if (result == 0)
            result = IDOK;
    });
    return result;
}

} // namespace rivure::win32
