#pragma once

// What the conformance suite needs of a backend to act as a user does and to
// see what a user sees. Each backend gives one driver (tests/toolkit/<backend>/
// conformance_driver.cpp); the suite itself is written against the toolkit's
// API alone and runs unchanged on every backend.

#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rivure::conformance {

enum class Key { Tab, Enter, Space, Escape, Home, End, PageUp, PageDown, Up, Down, Left, Right };

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// A control's pixels as 0x00RRGGBB, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The colours a user's desktop is set to.
enum class Theme { Light, Dark, HighContrast };

// A message box as it was shown: its caption, its text and the answers its
// buttons give (idOk, idCancel, ...), in any order.
struct ShownBox {
    std::string caption;
    std::string text;
    std::vector<int> answers;
};

// A file dialog as it was shown; still open when answered, so that it can
// be asked again.
struct ShownDialog {
    std::string title;
    // The entries of its list of file types, as shown.
    std::vector<std::string> filters;
    // Whether the dialog refused the name it was given with a message of its
    // own and stayed open.
    bool refused = false;
};

class Driver {
  public:
    virtual ~Driver() = default;

    // Handles every event that waits, as the event loop would.
    virtual void settle() = 0;

    // A click of the left mouse button on the control: a button, a radio
    // group's item, a list box's row.
    virtual void click(TButton& button) = 0;
    virtual void click(TRadioGroup& group, int item) = 0;
    virtual void click(TListBox& list, int row) = 0;

    // A key pressed where the keyboard's focus is and released; held for
    // repeats auto-repeats in between.
    virtual void press(Key key, bool shift = false, int repeats = 0) = 0;

    // Whether the keyboard's focus is in the control (for a radio group: on
    // one of its buttons), and on which of a group's buttons (-1: none).
    virtual bool focused(const TControl& control) = 0;
    virtual int focusedItem(const TRadioGroup& group) = 0;

    // The next modal window to open (a message box, a file dialog) is seen by
    // look and then answered: a box with the button that gives answer, a file
    // dialog with name typed into its name field and confirmed (nothing:
    // cancelled). Answers are taken in order; a modal window nobody expected
    // is closed and counted.
    virtual void answerMessageBox(int answer, std::function<void(const ShownBox&)> look = {}) = 0;
    virtual void answerFileDialog(std::optional<std::string> name,
                                  std::function<void(const ShownDialog&)> look = {}) = 0;
    virtual bool allAnswered() = 0;
    virtual int unexpected() = 0;

    // Whether the user can reach the form (it is not disabled by a modal
    // window).
    virtual bool enabled(const TForm& form) = 0;
    // Whether the form is the active window (a window manager makes a shown
    // form active a moment later).
    virtual bool active(const TForm& form) = 0;
    virtual void minimise(TForm& form) = 0;
    virtual bool minimised(const TForm& form) = 0;
    // The outer rectangle, frame included, on the screen; the screen's work
    // area (without task bars).
    virtual Rect bounds(const TForm& form) = 0;
    virtual Rect workArea() = 0;

    // The colours of the desktop; set before the form is made.
    virtual void setTheme(Theme theme) = 0;
    virtual Image grab(const TControl& control) = 0;
};

// The backend's driver, made once for the run.
Driver& driver();

} // namespace rivure::conformance
