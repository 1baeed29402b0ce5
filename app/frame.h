#pragma once

#include "toolkit/forms.h"

#include <memory>
#include <string>

namespace rivure {

class TForm1;
class THelpForm;
struct ProgramState;

// The application frame: creates the main window, which loads the game, then
// the hidden help window, and runs the event loop.
class EditorFrame {
  public:
    EditorFrame(TApplication& application, std::string ownPath);
    ~EditorFrame();

    // Creates the windows. False when the application ended during the main
    // window's start-up load (an unusable equipment file): then no window was
    // shown and no help window exists.
    bool Start();
    // Shows the main window and runs the loop until it is closed.
    void Run();

    TForm1* Form1 = nullptr;
    THelpForm* HelpForm = nullptr;
    ProgramState& state() { return *state_; }

  private:
    TApplication& application_;
    std::string ownPath_;
    std::unique_ptr<ProgramState> state_;
};

// The whole run: start-up, event loop and end. Errors that escape the frame's
// own steps are shown in the error box. The exit status, 0 in every case.
int RunEditor(TApplication& application, const std::string& ownPath);

} // namespace rivure
