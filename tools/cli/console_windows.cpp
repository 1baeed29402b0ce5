// The console on Windows: text reaches a console as UTF-16 through
// WriteConsoleW, whatever its code page; redirected, it is UTF-8.

#include "tools/cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string_view>

namespace rivure::cli {

namespace {

std::wstring wideFrom(UINT codePage, std::string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), wide);
    return result;
}

HANDLE handleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

} // namespace

std::string systemText(std::string_view text) {
    const std::wstring wide = wideFrom(CP_ACP, text);
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

bool isTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

bool writeText(std::FILE* stream, std::string_view utf8) {
    const HANDLE console = handleOf(stream);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0) {
        const std::string shown = shownMessage(utf8);
        return std::fwrite(shown.data(), 1, shown.size(), stream) == shown.size() &&
               std::fflush(stream) == 0;
    }
    std::fflush(stream);
    const std::wstring text = wideFrom(CP_UTF8, shownMessage(utf8, Screen::WindowsConsole));
    DWORD written = 0;
    return text.empty() || WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()),
                                         &written, nullptr) != 0;
}

bool writeBytes(std::FILE* stream, std::string_view bytes) {
    // The bytes hold their CR LF already; text mode would add a second CR.
    _setmode(_fileno(stream), _O_BINARY);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

bool inOwnConsole() {
    // A console of its own, with a window to close: not one shared with a
    // shell, and not the console that Wine gives a program run from a
    // terminal, whose window is never shown. Windows Terminal's window is
    // not the console's either: the console's stands for it, hidden.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1)
        return false;
    const HWND window = GetConsoleWindow();
    if (window == nullptr)
        return false;
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    return IsWindowVisible(window) != 0 || std::wstring_view(name) == L"PseudoConsoleWindow";
}

void holdOwnConsole() {
    if (!inOwnConsole())
        return;
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return;
    writeText(stderr, "\nPress Enter to close this window.");
    FlushConsoleInputBuffer(input);
    wchar_t line[64];
    DWORD read = 0;
    ReadConsoleW(input, line, 64, &read, nullptr);
    CloseHandle(input);
}

} // namespace rivure::cli
