#include "toolkit/forms.h"

#include "toolkit/shared.h"
#include "toolkit/web/web_support.h"

#include <functional>
#include <map>
#include <string>

namespace rivure {

namespace web {

namespace {

std::map<int, std::function<void(int)>>& listeners() {
    static std::map<int, std::function<void(int)>> all;
    return all;
}

} // namespace

void listen(int element, std::function<void(int kind)> handler) {
    listeners()[element] = std::move(handler);
}

void forget(int element) {
    listeners().erase(element);
}

bool dispatchNextEvent(bool wait) {
    const int event = wait ? rivure_next_event() : rivure_waiting_event();
    if (event == 0)
        return false;
    const auto found = listeners().find(event >> 4);
    if (found == listeners().end())
        return true;
    // A copy: the handler may end its own element.
    const std::function<void(int)> handler = found->second;
    handler(event & 0xF);
    return true;
}

} // namespace web

// TApplication

TApplication::TApplication(const TFileName& programName)
    : title_(applicationTitle(programName)), peer_(std::make_unique<Peer>()) {}

TApplication::~TApplication() = default;

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

// The loop sleeps in the page between events; a modal box opened by a
// handler sleeps inside it, and the page drops what the user does to the
// windows behind the box meanwhile.
void TApplication::runLoop() {
    peer_->quit = false;
    while (!peer_->quit)
        web::dispatchNextEvent(true);
}

void TApplication::quitLoop() {
    peer_->quit = true;
}

void TApplication::ProcessMessages() {
    while (web::dispatchNextEvent(false)) {
    }
}

int TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int style) {
    std::string answers;
    for (const int answer : messageBoxAnswers(style))
        answers += (answers.empty() ? "" : ",") + std::to_string(answer);
    return rivure_message_box(text.c_str(), caption.c_str(), messageBoxIcon(style), answers.c_str(),
                              messageBoxClosedAnswer(style));
}

void TApplication::ShowException(const std::string& message) {
    ShowMessageBox(message + ".", title_, mbOk | mbIconError);
}

} // namespace rivure
