#pragma once

// Shared by desktop-probe and desktop-probe-measure.dll.

#include <windows.h>

inline constexpr const wchar_t* ProbeMeasureMessage = L"RIVUreProbeMeasure";
inline constexpr const wchar_t* ProbeMeasureMapping = L"RIVUreProbeExtent";

// A text's extent in pixels: its width and the font's cell height; whether
// the window shows an icon (its own or its class's; a window's icon cannot be
// asked for from another process). -1 while nothing measured it.
struct ProbeExtent {
    LONG width = -1;
    LONG height = -1;
    LONG icon = -1;
};
