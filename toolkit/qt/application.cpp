#include "toolkit/forms.h"

#include "toolkit/qt/qt_support.h"
#include "toolkit/shared.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace rivure {

namespace {

// The toolkit's Qt application. Everything that reaches Qt's event handling
// unhandled is shown in the error box too; the loop goes on.
class ToolkitApplication final : public QApplication {
  public:
    ToolkitApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            showErrorBox(title, error.what());
        } catch (...) {
            showErrorBox(title, "");
        }
        return false;
    }

    static void showErrorBox(const std::string& caption, const std::string& message) {
        QMessageBox box(QMessageBox::Critical, qt::text(caption), qt::text(message + "."),
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    std::string title;
};

// Qt keeps the arguments it is given for the whole run.
int toolkitArgc = 1;
std::string toolkitProgramName;
char* toolkitArgv[] = {nullptr, nullptr};

ToolkitApplication* toolkitApplication() {
    return dynamic_cast<ToolkitApplication*>(QCoreApplication::instance());
}

// While the application is made, Qt's messages are held back: when no
// display can be reached, Qt would print a few lines and abort; instead the
// program says so in one line and exits with status 1. Once the application
// stands, what was held back is passed on as Qt would have printed it.
class PlatformStart {
  public:
    explicit PlatformStart(const std::string& programPath) {
        const std::size_t slash = programPath.find_last_of('/');
        program_ = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
        current_ = this;
        previous_ = qInstallMessageHandler(&PlatformStart::handle);
    }
    ~PlatformStart() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
        for (const Held& held : held_)
            qt_message_output(held.type, QMessageLogContext(), held.text);
    }
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

  private:
    struct Held {
        QtMsgType type;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        PlatformStart& start = *current_;
        if (type != QtFatalMsg) {
            start.held_.push_back({type, text});
            return;
        }
        const bool noDisplay =
            std::getenv("QT_QPA_PLATFORM") == nullptr &&
            (std::any_of(start.held_.begin(), start.held_.end(),
                         [](const Held& held) {
                             return held.text.contains(
                                 QLatin1String("could not connect to display"));
                         }) ||
             (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr));
        if (noDisplay) {
            std::fprintf(stderr, "%s: no display: RIVUre's editor needs X11 or Wayland\n",
                         start.program_.c_str());
        } else {
            if (start.previous_ != nullptr)
                for (const Held& held : start.held_)
                    start.previous_(held.type, context, held.text);
            std::fprintf(stderr, "%s: %s\n", start.program_.c_str(),
                         text.toLocal8Bit().constData());
        }
        std::fflush(stderr);
        std::_Exit(1);
    }

    static inline PlatformStart* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    std::string program_;
    std::vector<Held> held_;
};

// The message box's icons and buttons as Qt's; any other icon style shows none.
constexpr std::pair<int, QMessageBox::Icon> BoxIcons[] = {
    {mbIconError, QMessageBox::Critical},
    {mbIconWarning, QMessageBox::Warning},
    {mbIconInformation, QMessageBox::Information},
    {mbIconQuestion, QMessageBox::Question}};
constexpr std::pair<int, QMessageBox::StandardButton> BoxButtons[] = {
    {idOk, QMessageBox::Ok},
    {idCancel, QMessageBox::Cancel},
    {idRetry, QMessageBox::Retry},
    {idYes, QMessageBox::Yes},
    {idNo, QMessageBox::No}};

} // namespace

// TApplication

TApplication::TApplication(const TFileName& programName)
    : title_(applicationTitle(programName)), peer_(std::make_unique<Peer>()) {
    if (QCoreApplication::instance() == nullptr) {
        toolkitProgramName = programName.Empty() ? std::string("rivure") : programName.Bytes();
        toolkitArgv[0] = toolkitProgramName.data();
        {
            const PlatformStart start(toolkitProgramName);
            peer_->owned = std::make_unique<ToolkitApplication>(toolkitArgc, toolkitArgv);
        }
        // The toolkit's default font for whatever has none of its own, set
        // before any widget exists: a widget made in Qt's default font
        // would have that face found and loaded only to be replaced.
        QApplication::setFont(qt::font(TFont{}));
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (ToolkitApplication* application = toolkitApplication())
        application->title = title_;
}

TApplication::~TApplication() {
    forms_.clear();
    peer_->owned.reset();
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::runLoop() {
    QApplication::exec();
}

void TApplication::quitLoop() {
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

int TApplication::ShowMessageBox(const std::string& text, const std::string& caption, int style) {
    QMessageBox box;
    box.setWindowTitle(qt::text(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(qt::text(text));
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    for (const auto& [iconStyle, shown] : BoxIcons)
        if (iconStyle == messageBoxIcon(style))
            icon = shown;
    box.setIcon(icon);
    for (const int answer : messageBoxAnswers(style))
        for (const auto& [buttonAnswer, button] : BoxButtons)
            if (buttonAnswer == answer)
                box.addButton(button);
    box.setDefaultButton(qobject_cast<QPushButton*>(box.buttons().value(0)));
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const auto& [answer, button] : BoxButtons)
        if (button == clicked)
            return answer;
    return messageBoxClosedAnswer(style);
}

void TApplication::ShowException(const std::string& message) {
    ToolkitApplication::showErrorBox(title_, message);
}

} // namespace rivure
