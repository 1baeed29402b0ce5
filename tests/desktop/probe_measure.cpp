// desktop-probe-measure.dll: loaded by desktop-probe's hook into the program
// it reads, so that a control's text is measured in the control's own font
// (a font is a handle of the process that made it). The probe sends the
// control the registered message below; the hook, on the control's thread,
// writes the text's extent (and whether the window has an icon) into the
// probe's shared mapping.

#include <windows.h>

#include "probe_measure.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK
    measureHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT ask = RegisterWindowMessageW(ProbeMeasureMessage);
    const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code != HC_ACTION || message.message != ask)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, ProbeMeasureMapping);
    auto* extent = mapping ? static_cast<ProbeExtent*>(
                                 MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(ProbeExtent)))
                           : nullptr;
    if (extent) {
        wchar_t text[1024] = {};
        const int length = GetWindowTextW(message.hwnd, text, 1024);
        auto* font = reinterpret_cast<HFONT>(SendMessageW(message.hwnd, WM_GETFONT, 0, 0));
        HDC dc = GetDC(message.hwnd);
        HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
        SIZE size{};
        TEXTMETRICW metrics{};
        if (GetTextExtentPoint32W(dc, text, length, &size) && GetTextMetricsW(dc, &metrics)) {
            extent->width = size.cx;
            extent->height = metrics.tmHeight;
        }
        SelectObject(dc, previous);
        ReleaseDC(message.hwnd, dc);
        extent->icon = SendMessageW(message.hwnd, WM_GETICON, ICON_SMALL, 0) ||
                               SendMessageW(message.hwnd, WM_GETICON, ICON_BIG, 0) ||
                               GetClassLongPtrW(message.hwnd, GCLP_HICON)
                           ? 1
                           : 0;
        UnmapViewOfFile(extent);
    }
    if (mapping)
        CloseHandle(mapping);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
