// The floor of the Windows editor's start-up: the least a Win32 program does
// to show a window, one 640 x 480 window (outer size, centred on the work
// area, the default frame) with one label in the window font.

#include "win32_floor.h"

#include <windows.h>

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    floors::registerWindowClass(instance, windowProcedure, L"BareWindow");
    const HWND window = floors::createMainWindow(instance, L"BareWindow", L"A bare window");
    const HFONT font = floors::font(-17);
    const HWND label = CreateWindowExW(0, L"STATIC", L"A bare window", WS_CHILD | WS_VISIBLE, 20,
                                       20, 110, 20, window, nullptr, instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(font);
    return 0;
}
