// The floor of the Windows editor's start-up with its own window: a plain
// Win32 program that builds the same controls in the same places with the
// same fonts and texts, and no game: two group boxes with 12 and 14 radio
// buttons, two empty list boxes, six labels, six buttons, and the help
// window with its memo of 56 lines, hidden. Where its time goes is what any
// program with these windows pays under Wine.

#include "model/countries.h"
#include "ui/help_text.h"
#include "win32_floor.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

// Serves both windows, which share one class. WM_CLOSE for the main window goes on to
// DefWindowProcW, which destroys it, and the WM_DESTROY that follows ends the message loop.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // GWLP_USERDATA is 1 for the help window, 0 for the main window.
    if (message == WM_CLOSE && GetWindowLongPtrW(window, GWLP_USERDATA) == 1) {
        // Returning without DefWindowProcW keeps the window and its controls from being destroyed.
        ShowWindow(window, SW_HIDE); // the help window only hides
        return 0;
    }
    if (message == WM_DESTROY && GetWindowLongPtrW(window, GWLP_USERDATA) == 0) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each byte becomes the character of the same number. Without the step through unsigned char, 0xE9
// would be negative where char is signed and become 0xFFE9 instead of 0x00E9.
std::wstring wide(std::string_view text) {
    std::wstring result;
    for (const char c : text)
        result += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return result;
}

// The class names are compared as strings, since comparing pointers would not compare the letters.
// The control only borrows the font, so the caller must keep it while the control may draw with
// it.
HWND control(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, int left,
             int top, int width, int height, HFONT shown) {
    const HWND result =
        CreateWindowExW(className == std::wstring(L"LISTBOX") || className == std::wstring(L"EDIT")
                            ? WS_EX_CLIENTEDGE
                            : 0,
                        className, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width,
                        height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(result, WM_SETFONT, reinterpret_cast<WPARAM>(shown), FALSE);
    return result;
}

// The radio buttons are siblings of the box, not its children, so their positions count from the
// parent's corner. With 14 items there are 5 rows of 85 / 5 = 17 pixels; for a box at 320, 8,
// index 13 (column 2, row 3) lands at 320 + 8 + 2 * 98 = 524 across and 8 + 16 + 3 * 17 = 75 down.
template <std::size_t N>
void radioGroup(HWND parent, const wchar_t* caption, const std::array<std::string_view, N>& items,
                int checked, int left, int top, HFONT shown) {
    control(parent, L"BUTTON", caption, BS_GROUPBOX, left, top, 305, 105, shown);
    const int rows = static_cast<int>((N + 2) / 3);
    const int buttonWidth = (305 - 10) / 3;
    const int buttonHeight = (105 - 20) / rows;
    for (std::size_t i = 0; i < N; ++i) {
        // Checking an automatic radio button clears the others in its group. WS_GROUP on the first
        // one starts a new group; without it, Class and Country would share one choice.
        const HWND radio = control(
            parent, L"BUTTON", wide(items[i]), BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
            left + 8 + static_cast<int>(i) / rows * buttonWidth,
            top + 16 + static_cast<int>(i) % rows * buttonHeight, buttonWidth, buttonHeight, shown);
        if (static_cast<int>(i) == checked)
            SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    floors::registerWindowClass(instance, windowProcedure, L"SameControls");
    const HFONT windowFont = floors::font(-17);
    const HFONT groupFont = floors::font(-13);
    const HWND main = floors::createMainWindow(instance, L"SameControls", L"DRAV Edit");
    control(main, L"STATIC", L"Available Units", 0, 56, 128, 110, 20, windowFont);
    control(main, L"STATIC", L"DRAV", 0, 496, 128, 45, 20, windowFont);
    control(main, L"STATIC", L"Slots Available:", 0, 264, 168, 114, 20, windowFont);
    control(main, L"STATIC", L"0", 0, 312, 192, 9, 20, windowFont);
    control(main, L"STATIC", L"German", 0, 280, 120, 60, 20, windowFont);
    control(main, L"STATIC", L"Infantry", 0, 288, 144, 55, 20, windowFont);
    radioGroup(main, L"Class", rivure::ClassLabels, 0, 8, 8, groupFont);
    radioGroup(main, L"Country", rivure::CountryLabels, 4, 320, 8, groupFont);
    // LBS_NOINTEGRALHEIGHT keeps the height asked for instead of shrinking the box to whole rows.
    const DWORD list = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
    SendMessageW(control(main, L"LISTBOX", L"", list, 16, 152, 217, 289, windowFont),
                 LB_SETITEMHEIGHT, 0, 20);
    SendMessageW(control(main, L"LISTBOX", L"", list, 416, 152, 193, 289, windowFont),
                 LB_SETITEMHEIGHT, 0, 20);
    control(main, L"BUTTON", L"Add", WS_TABSTOP, 280, 216, 75, 25, windowFont);
    control(main, L"BUTTON", L"Remove", WS_TABSTOP, 280, 248, 75, 25, windowFont);
    EnableWindow(
        control(main, L"BUTTON", L"Read DRAV File", WS_TABSTOP, 248, 312, 153, 25, windowFont),
        FALSE);
    EnableWindow(
        control(main, L"BUTTON", L"Get Current DRAV", WS_TABSTOP, 248, 344, 153, 25, windowFont),
        FALSE);
    control(main, L"BUTTON", L"Write DRAV File", WS_TABSTOP, 248, 376, 153, 25, windowFont);
    control(main, L"BUTTON", L"Help", WS_TABSTOP, 288, 416, 75, 25, windowFont);

    // Created without WS_VISIBLE and not passed to ShowWindow, so it stays hidden.
    const HWND help = CreateWindowExW(0, L"SameControls", L"HelpForm", WS_OVERLAPPEDWINDOW, 235,
                                      195, 496, 424, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(help, GWLP_USERDATA, 1);
    std::wstring text;
    // An edit control breaks its lines at CR LF, not at LF alone.
    for (const std::string_view line : rivure::HelpText)
        (text += wide(line)) += L"\r\n";
    // Takes off the last CR LF, two characters, so the text must hold at least one line.
    text.resize(text.size() - 2);
    control(help, L"EDIT", text, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, 24, 8,
            457, 377, windowFont);

    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Gives Tab and the arrow keys their dialog meaning in whichever top-level window holds
        // the message's target. A message handled here has already been dispatched, so going on
        // would deliver it twice.
        if (IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(windowFont);
    DeleteObject(groupFont);
    return 0;
}
