// What every backend of the toolkit shares: ownership, the order of the
// focus chain, the life of a form and the one way in for event handlers.

#include "toolkit/controls.h"
#include "toolkit/forms.h"
#include "toolkit/shared.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace rivure {

TComponent::TComponent(TForm& Owner) : owner_(Owner) {
    if (static_cast<TComponent*>(&Owner) != this)
        Owner.insertComponent(this);
}

TApplication& TComponent::Application() const {
    return owner_.application_;
}

std::vector<TControl*> TForm::controlsInTabOrder() const {
    std::vector<TControl*> ordered;
    for (TControl* control : controls_)
        if (control->TabOrder() >= 0)
            ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return ordered;
}

void TForm::closing() {
    if (application_.MainForm() == this)
        application_.Terminate();
}

void TForm::DoCreate() {
    application_.Dispatch([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

void TApplication::Dispatch(const std::function<void()>& action) noexcept {
    try {
        try {
            action();
        } catch (const std::exception& error) {
            ShowException(error.what());
        } catch (...) {
            ShowException("");
        }
    } catch (...) {
        // The error box itself failed; the loop goes on without it.
    }
}

void TApplication::Run() {
    if (terminated_ || mainForm_ == nullptr)
        return;
    mainForm_->Show();
    if (terminated_)
        return;
    running_ = true;
    runLoop();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Told to end with no loop running, a backend would end the next modal
    // loop (a message box) at once instead.
    if (running_)
        quitLoop();
}

std::vector<int> messageBoxAnswers(int style) {
    switch (style & 0x0F) {
    case mbOkCancel:
        return {idOk, idCancel};
    case mbYesNoCancel:
        return {idYes, idNo, idCancel};
    case mbYesNo:
        return {idYes, idNo};
    case mbRetryCancel:
        return {idRetry, idCancel};
    default:
        return {idOk};
    }
}

int messageBoxClosedAnswer(int style) {
    const std::vector<int> answers = messageBoxAnswers(style);
    if (std::find(answers.begin(), answers.end(), idCancel) != answers.end())
        return idCancel;
    return answers.back();
}

int messageBoxIcon(int style) {
    return style & 0xF0;
}

void TLabel::fontChanged() {
    autoSize();
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    arrange();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    arrange();
}

void TRadioGroup::fontChanged() {
    arrange();
}

} // namespace rivure
