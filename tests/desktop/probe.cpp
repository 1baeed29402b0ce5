// desktop-probe: reads the state of another program's windows from outside,
// as the desktop tests need it, and prints it as plain tab-separated lines.
//
//   desktop-probe windows              every top-level window
//   desktop-probe dump TITLE           one window with all its controls
//   desktop-probe wait TITLE SECONDS   until a visible window has that title
//   desktop-probe gone TITLE SECONDS   until no visible window has that title
//
// Lines of dump (rectangles in pixels of the window's client area, screen
// points for the mouse):
//   window  TITLE  left top width height  client=X,Y,W,H  visible= enabled= foreground= dpi=
//           workarea=X,Y,W,H iconic= owned= icon= (-1: not known)
//   control CLASS  TEXT  left top width height  kind= enabled= visible= checked=
//           focused= screen=X,Y textwidth= textheight= [count= selected= lines=]
//   row     LISTLEFT,LISTTOP  INDEX  TEXT
//   focus   CLASS  TEXT  left top width height
//   closebox X Y
//   minbox   X Y
// Texts are UTF-8 with tab, CR, LF and backslash written as \t, \r, \n, \\.
// Another process's texts are read with WM_GETTEXT and LB_GETTEXT (never
// GetWindowText, which does not read another process's edit controls).
// Exit status: 0 done, 1 no such window or timed out, 2 usage.

#include "probe_measure.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT MessageTimeout = 3000; // milliseconds; a hung program is no answer

std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    return result;
}

std::string escaped(const std::wstring& text) {
    std::string result;
    for (const char c : utf8(text)) {
        switch (c) {
        case '\t':
            result += "\\t";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\\':
            result += "\\\\";
            break;
        default:
            result += c;
        }
    }
    return result;
}

bool send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, MessageTimeout,
                             &answer))
        return false;
    result = static_cast<LRESULT>(answer);
    return true;
}

LRESULT ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = -1;
    send(window, message, wParam, lParam, result);
    return result;
}

std::wstring textOf(HWND window) {
    const LRESULT length = ask(window, WM_GETTEXTLENGTH);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!send(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), copied))
        return {};
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

std::wstring classOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring rowText(HWND list, int index) {
    const LRESULT length = ask(list, LB_GETTEXTLEN, index);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!send(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()), copied))
        return {};
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

bool sameClass(HWND window, const wchar_t* name) {
    return lstrcmpiW(classOf(window).c_str(), name) == 0;
}

// A control's rectangle in the client area of its top-level window.
RECT inClient(HWND control, HWND top) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

const char* buttonKind(HWND button) {
    switch (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        return "push";
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return "check";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return "radio";
    case BS_GROUPBOX:
        return "group";
    default:
        return "other";
    }
}

struct Found {
    std::wstring title;
    HWND window = nullptr;
    bool visibleOnly = true;
};

BOOL CALLBACK findTitle(HWND window, LPARAM parameter) {
    Found& found = *reinterpret_cast<Found*>(parameter);
    if (found.visibleOnly && !IsWindowVisible(window))
        return TRUE;
    if (textOf(window) != found.title)
        return TRUE;
    found.window = window;
    return FALSE;
}

// A visible top-level window with that title, else a hidden one.
HWND topLevel(const std::wstring& title, bool visibleOnly) {
    Found found{title, nullptr, true};
    EnumWindows(findTitle, reinterpret_cast<LPARAM>(&found));
    if (found.window == nullptr && !visibleOnly) {
        found.visibleOnly = false;
        EnumWindows(findTitle, reinterpret_cast<LPARAM>(&found));
    }
    return found.window;
}

BOOL CALLBACK printTopLevel(HWND window, LPARAM) {
    RECT rect{};
    GetWindowRect(window, &rect);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    std::printf("window\t%s\t%s\t%ld\t%ld\t%ld\t%ld\tvisible=%d\tenabled=%d\tpid=%lu\n",
                escaped(textOf(window)).c_str(), escaped(classOf(window)).c_str(), rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top,
                IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0,
                static_cast<unsigned long>(process));
    return TRUE;
}

struct Dump {
    HWND top = nullptr;
    HWND focus = nullptr;
};

// Measures texts inside the program that owns a window, through the hook of
// desktop-probe-measure.dll beside the probe.
class Measurer {
  public:
    explicit Measurer(HWND top) {
        wchar_t own[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
        std::wstring path(own, length);
        path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"desktop-probe-measure.dll";
        library_ = LoadLibraryW(path.c_str());
        const FARPROC hook = library_ ? GetProcAddress(library_, "measureHook") : nullptr;
        mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(ProbeExtent), ProbeMeasureMapping);
        extent_ = mapping_ ? static_cast<ProbeExtent*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS,
                                                                     0, 0, sizeof(ProbeExtent)))
                           : nullptr;
        if (hook && extent_)
            hook_ = SetWindowsHookExW(WH_CALLWNDPROC,
                                      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(hook)),
                                      library_, GetWindowThreadProcessId(top, nullptr));
    }
    ~Measurer() {
        if (hook_)
            UnhookWindowsHookEx(hook_);
        if (extent_)
            UnmapViewOfFile(extent_);
        if (mapping_)
            CloseHandle(mapping_);
        if (library_)
            FreeLibrary(library_);
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    // The control's text in its own font; -1, -1 where it cannot be measured.
    ProbeExtent measure(HWND control) {
        if (!hook_)
            return {};
        *extent_ = ProbeExtent{};
        LRESULT ignored = 0;
        send(control, RegisterWindowMessageW(ProbeMeasureMessage), 0, 0, ignored);
        return *extent_;
    }

  private:
    HMODULE library_ = nullptr;
    HANDLE mapping_ = nullptr;
    ProbeExtent* extent_ = nullptr;
    HHOOK hook_ = nullptr;
};

Measurer* measurer = nullptr;

BOOL CALLBACK printControl(HWND control, LPARAM parameter) {
    const Dump& dump = *reinterpret_cast<Dump*>(parameter);
    const RECT rect = inClient(control, dump.top);
    RECT screen{};
    GetWindowRect(control, &screen);
    std::string line = "control\t" + escaped(classOf(control)) + "\t" + escaped(textOf(control));
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "\t%ld\t%ld\t%ld\t%ld", rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top);
    line += numbers;
    const char* kind = "other";
    if (sameClass(control, L"Button"))
        kind = buttonKind(control);
    else if (sameClass(control, L"Static"))
        kind = "label";
    else if (sameClass(control, L"ListBox"))
        kind = "list";
    else if (sameClass(control, L"Edit"))
        kind = "edit";
    line += std::string("\tkind=") + kind;
    std::snprintf(numbers, sizeof numbers,
                  "\tenabled=%d\tvisible=%d\tchecked=%d\tfocused=%d\tscreen=%ld,%ld",
                  IsWindowEnabled(control) ? 1 : 0, IsWindowVisible(control) ? 1 : 0,
                  sameClass(control, L"Button") && ask(control, BM_GETCHECK) == BST_CHECKED ? 1 : 0,
                  control == dump.focus ? 1 : 0, screen.left, screen.top);
    line += numbers;
    const ProbeExtent extent = measurer ? measurer->measure(control) : ProbeExtent{};
    std::snprintf(numbers, sizeof numbers, "\ttextwidth=%ld\ttextheight=%ld", extent.width,
                  extent.height);
    line += numbers;
    std::vector<std::string> rows;
    if (std::string(kind) == "list") {
        const LRESULT count = ask(control, LB_GETCOUNT);
        std::snprintf(numbers, sizeof numbers, "\tcount=%ld\tselected=%ld\titemheight=%ld",
                      static_cast<long>(count), static_cast<long>(ask(control, LB_GETCURSEL)),
                      static_cast<long>(ask(control, LB_GETITEMHEIGHT)));
        line += numbers;
        for (LRESULT row = 0; row < count; ++row) {
            std::snprintf(numbers, sizeof numbers, "row\t%ld,%ld\t%ld\t", rect.left, rect.top,
                          static_cast<long>(row));
            rows.push_back(numbers + escaped(rowText(control, static_cast<int>(row))));
        }
    } else if (std::string(kind) == "edit") {
        std::snprintf(numbers, sizeof numbers, "\tlines=%ld",
                      static_cast<long>(ask(control, EM_GETLINECOUNT)));
        line += numbers;
    }
    std::printf("%s\n", line.c_str());
    for (const std::string& row : rows)
        std::printf("%s\n", row.c_str());
    return TRUE;
}

// A box of the title bar (HTCLOSE, HTMINBUTTON), found by asking the window
// what lies under points of its title bar, as the mouse would.
bool captionBox(HWND top, LRESULT box, POINT& point) {
    RECT rect{};
    GetWindowRect(top, &rect);
    for (LONG y = rect.top; y < rect.top + 80 && y < rect.bottom; y += 2)
        for (LONG x = rect.right - 1; x > rect.right - 240 && x > rect.left; x -= 2) {
            const LRESULT hit = ask(top, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit == box) {
                // The middle of the box: scan on to its other edges.
                LONG left = x;
                while (left > rect.left &&
                       ask(top, WM_NCHITTEST, 0, MAKELPARAM(left - 1, y)) == box)
                    --left;
                LONG bottom = y;
                while (bottom < rect.bottom &&
                       ask(top, WM_NCHITTEST, 0, MAKELPARAM(x, bottom + 1)) == box)
                    ++bottom;
                point = {(left + x) / 2, (y + bottom) / 2};
                return true;
            }
        }
    return false;
}

int dumpWindow(const std::wstring& title) {
    const HWND top = topLevel(title, false);
    if (top == nullptr) {
        std::fprintf(stderr, "desktop-probe: no window titled \"%s\"\n", utf8(title).c_str());
        return 1;
    }
    Measurer measuring(top);
    measurer = &measuring;
    const ProbeExtent own = measuring.measure(top);
    RECT rect{};
    GetWindowRect(top, &rect);
    RECT client{};
    GetClientRect(top, &client);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("window\t%s\t%ld\t%ld\t%ld\t%ld\tclient=%ld,%ld,%ld,%ld\tvisible=%d\tenabled=%d"
                "\tforeground=%d\tdpi=%d\tworkarea=%ld,%ld,%ld,%ld\ticonic=%d\towned=%d\ticon=%d\n",
                escaped(title).c_str(), rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, origin.x, origin.y, client.right, client.bottom,
                IsWindowVisible(top) ? 1 : 0, IsWindowEnabled(top) ? 1 : 0,
                GetForegroundWindow() == top ? 1 : 0, dpi, work.left, work.top,
                work.right - work.left, work.bottom - work.top, IsIconic(top) ? 1 : 0,
                GetWindow(top, GW_OWNER) ? 1 : 0, static_cast<int>(own.icon));

    Dump dump{top, nullptr};
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &thread) &&
        thread.hwndFocus != nullptr && IsChild(top, thread.hwndFocus))
        dump.focus = thread.hwndFocus;
    EnumChildWindows(top, printControl, reinterpret_cast<LPARAM>(&dump));
    measurer = nullptr;
    if (dump.focus != nullptr) {
        const RECT focus = inClient(dump.focus, top);
        std::printf("focus\t%s\t%s\t%ld\t%ld\t%ld\t%ld\n", escaped(classOf(dump.focus)).c_str(),
                    escaped(textOf(dump.focus)).c_str(), focus.left, focus.top,
                    focus.right - focus.left, focus.bottom - focus.top);
    }
    POINT box{};
    if (captionBox(top, HTCLOSE, box))
        std::printf("closebox\t%ld\t%ld\n", box.x, box.y);
    if (captionBox(top, HTMINBUTTON, box))
        std::printf("minbox\t%ld\t%ld\n", box.x, box.y);
    return 0;
}

// Polls for a visible window with the title to appear (or to go).
int waitFor(const std::wstring& title, double seconds, bool present) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if ((topLevel(title, true) != nullptr) == present)
            return 0;
        if (GetTickCount64() >= deadline)
            return 1;
        Sleep(50);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The windows' own pixels, whatever the DPI, not the 96-DPI view that
    // Windows gives a program unaware of it.
    SetProcessDPIAware();
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "windows" && argc == 2) {
        EnumWindows(printTopLevel, 0);
        return 0;
    }
    if (command == "dump" && argc == 3)
        return dumpWindow(wide(argv[2]));
    if ((command == "wait" || command == "gone") && argc == 4)
        return waitFor(wide(argv[2]), std::atof(argv[3]), command == "wait");
    std::fprintf(stderr, "usage: desktop-probe windows | dump TITLE | wait TITLE SECONDS | "
                         "gone TITLE SECONDS\n");
    return 2;
}
