#include "tools/cli/console.h"

#include "platform/code_page_1252.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace rivure::cli {

namespace {

// Bytes shown escaped: the C0 controls, DEL, and the five bytes that code
// page 1252 leaves unassigned (which would decode to C1 controls).
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

void appendEscaped(std::string& text, unsigned char byte) {
    constexpr char Hex[] = "0123456789ABCDEF";
    text += "\\x";
    text += Hex[byte >> 4];
    text += Hex[byte & 0xF];
}

// cp1252 with its control bytes escaped (but the line ends where they are
// kept), then decoded.
std::string shownCp1252(std::string_view cp1252, bool keepLineEnds) {
    std::string escaped;
    escaped.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (isControl(byte) && !(keepLineEnds && c == '\n'))
            appendEscaped(escaped, byte);
        else
            escaped += c;
    }
    return ansiToUtf8(escaped);
}

} // namespace

std::string shownName(std::string_view cp1252) {
    return shownCp1252(cp1252, false);
}

std::string shownMessage(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte == 0x7F) && c != '\n')
            appendEscaped(shown, byte);
        else
            shown += c;
    }
    return shown;
}

std::string shownListing(std::string_view cp1252) {
    std::string lines;
    lines.reserve(cp1252.size());
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
            continue;
        lines += cp1252[i];
    }
    return shownCp1252(lines, true);
}

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
#else
    return isatty(fileno(stream)) == 1;
#endif
}

bool writeText(std::FILE* stream, std::string_view utf8) {
#ifdef _WIN32
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (!utf8.empty() && GetConsoleMode(console, &mode) != 0) {
        std::fflush(stream);
        const int size = static_cast<int>(utf8.size());
        // Text that is not UTF-8 (a path in the ANSI code page) is shown in that code page.
        UINT codePage = CP_UTF8;
        int wide =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
        if (wide == 0) {
            codePage = CP_ACP;
            wide = MultiByteToWideChar(codePage, 0, utf8.data(), size, nullptr, 0);
        }
        std::wstring text(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(codePage, 0, utf8.data(), size, text.data(), wide);
        DWORD written = 0;
        return WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) != 0;
    }
#endif
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() &&
           std::fflush(stream) == 0;
}

void holdOwnConsole() {
#ifdef _WIN32
    // A console of its own, with a window to close: not one shared with a
    // shell, and not the window-less console of a program run under Wine
    // from a terminal or by a script.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1 || GetConsoleWindow() == nullptr)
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
#endif
}

} // namespace rivure::cli
