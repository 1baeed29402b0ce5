#pragma once

// Inside the Win32 backend only: the window objects behind the toolkit's
// types, text conversions, fonts, the screen's scale and the modal rule.
//
// The toolkit's positions, sizes and font heights are pixels at 96 DPI. The
// program is aware of each monitor's DPI: a form shows them multiplied by its
// monitor's DPI / 96, so that the windows keep their physical size and their
// text stays sharp on every screen, and again when the DPI changes.

#include "toolkit/controls.h"
#include "toolkit/forms.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The toolkit's own TApplication::MessageBox, not the A or W function.
#undef MessageBox

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rivure {

// A control's windows: its own and, for a radio group, its buttons. Each of
// them points back here through GWLP_USERDATA.
struct TControl::Peer {
    HWND hwnd = nullptr;
    std::vector<HWND> parts;
    TControl* control = nullptr;
    // Rows of a list box; its font resets them, so they are set again.
    int itemHeight = 0;
    // WM_COMMAND from one of the windows: the window and the notification code.
    std::function<void(HWND from, int code)> command;
    // Work left until the form is shown (a radio group's arrangement, the
    // memo's face); pending since the control last changed.
    std::function<void()> beforeShow;
    bool layoutPending = false;
    // What the control's text needs after a change of scale (a label's size,
    // a memo's face).
    std::function<void()> refit;
    // The bounds as given, at 96 DPI: left, top, width and height.
    RECT designed{};
};

struct TForm::Peer {
    HWND hwnd = nullptr;
    // The control that had the focus when the form was last active.
    HWND focus = nullptr;
    bool placed = false;
    // The DPI of the form's monitor, by which its contents are scaled.
    int dpi = 96;
    // The place and outer size as given, at 96 DPI: left, top, width, height.
    RECT designed{};
    // Hidden because the main form was minimised; shown again with it.
    bool hiddenWithMain = false;
    std::vector<TControl*> controls;
    // Control identifiers start above those the dialog keys send (IDOK, IDCANCEL).
    int nextId = 100;
};

struct TApplication::Peer {
    // Hidden; the owner of every form, as the toolkit's application window.
    HWND window = nullptr;
};

namespace win32 {

// UTF-8 as wide text. Text that is not UTF-8 (a path from the ANSI functions)
// is read in the ANSI code page instead.
std::wstring wide(const std::string& text);
std::string utf8(const std::wstring& text);
// Names for the ANSI file functions: true when the ANSI code page holds every
// character of name, so that the result names the same file.
bool toAnsi(const std::wstring& name, std::string& result);
std::wstring fromAnsi(const std::string& text);

std::wstring windowText(HWND window);

// value (pixels at 96 DPI) at dpi, rounded as dialog units are.
int scaled(int value, int dpi);
// A form's DPI: that of the monitor it is on.
int dpiOf(HWND window);
// The outer size of a form whose design has that outer size at 96 DPI with
// a frame of 4-px borders and a 19-px caption: that size scaled, grown where
// the window's own frame at dpi is thicker, so that the client area always
// holds the scaled design.
SIZE outerSize(HWND window, int width, int height, int dpi);

// The program's icon (its resource 1, where it has one) for a window's title
// bar, its taskbar button and Alt+Tab.
void giveIcon(HWND window);

// Where a window of size goes on the work area of monitor: at wanted (the
// centre when none) moved the least distance that puts it wholly on it.
POINT placeOnWorkArea(HMONITOR monitor, std::optional<POINT> wanted, SIZE size);

// The font at dpi, created once and kept until the process ends. Where the
// face is not installed, a sans-serif face of the same proportions stands in.
HFONT font(const TFont& font, int dpi);
// The font a control shows, at its form's DPI.
HFONT fontOf(const TControl& control);
// Whether a face of that name is installed.
bool installed(const std::wstring& face);
COLORREF colour(TColor color);
// Whether a high-contrast scheme is on.
bool highContrast();

TControl::Peer* peerOf(HWND window);
// A child window of form's client area, pointing back to peer, in font
// (null for the form's).
HWND createChild(TForm& form, TControl::Peer& peer, const wchar_t* windowClass, DWORD style,
                 DWORD extendedStyle = 0, const std::wstring& text = {}, HFONT font = nullptr);
void applyFont(TControl& control);

// The window classes of the forms and of the application's hidden window,
// registered once; a failure throws.
inline constexpr const wchar_t* ApplicationClass = L"RIVUreApplication";
void registerClasses();
// Whether window is a form's.
bool isForm(HWND window);

// The hidden window of the application object that lives now.
extern HWND applicationWindow;

// Runs a modal dialog or message box with every window of the application
// disabled meanwhile and enabled again afterwards. run gets the owner to give
// the dialog: the active form, else none; a dialog without an owner (one at
// start-up, before any form is shown) has a taskbar button of its own and is
// centred on the work area, in front.
void runModal(const std::function<void(HWND owner)>& run);
int messageBox(const std::wstring& text, const std::wstring& caption, UINT style);

} // namespace win32

} // namespace rivure
