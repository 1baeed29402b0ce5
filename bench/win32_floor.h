#pragma once

// What the two floors of the Windows editor's start-up (win32_floor.cpp and
// win32_same_controls.cpp) do alike: the class of their windows, the main
// window of 640 x 480 (outer size, centred on the work area, the default
// frame) and the window font.

#include <windows.h>

namespace floors {

// The class name: the arrow cursor, the dialog face's colour.
inline void registerWindowClass(HINSTANCE instance, WNDPROC procedure, const wchar_t* name) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

inline HWND createMainWindow(HINSTANCE instance, const wchar_t* className, const wchar_t* caption) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = 640, height = 480;
    return CreateWindowExW(0, className, caption, WS_OVERLAPPEDWINDOW,
                           work.left + (work.right - work.left - width) / 2,
                           work.top + (work.bottom - work.top - height) / 2, width, height, nullptr,
                           nullptr, instance, nullptr);
}

// MS Sans Serif at height (negative: the characters' height in pixels).
inline HFONT font(int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
}

} // namespace floors
