/*
 * Runs one editor session around a single ProgramState, owned by the frame and handed to the main
 * window.
 */
#include "app/frame.h"

#include "ui/help_form.h"
#include "ui/main_form.h"
#include "ui/program_state.h"

#include <exception>
#include <utility>

namespace rivure {

EditorFrame::EditorFrame(TApplication& application, std::string ownPath)
    : application_(application), ownPath_(std::move(ownPath)),
      state_(std::make_unique<ProgramState>()) {}

// Defaulted here because destroying the state needs the complete ProgramState, which the header
// only forward-declares.
EditorFrame::~EditorFrame() = default;

bool EditorFrame::Start() {
    application_.CreateForm(Form1, *state_, ownPath_);
    if (application_.Terminated())
        return false;
    application_.CreateForm(HelpForm);
    // The main window was created before this pointer existed, so the state receives it
    // afterwards.
    state_->HelpForm = HelpForm;
    return true;
}

void EditorFrame::Run() {
    application_.Run();
}

int RunEditor(TApplication& application, const std::string& ownPath) {
    try {
        // Declared inside the try, so the frame and its state are destroyed before a handler shows
        // the error.
        EditorFrame frame(application, ownPath);
        if (frame.Start())
            frame.Run();
    } catch (const std::exception& error) {
        application.ShowException(error.what());
    } catch (...) {
        application.ShowException("");
    }
    return 0;
}

} // namespace rivure
