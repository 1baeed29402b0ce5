#include "toolkit/forms.h"

#include "toolkit/qt/qt_support.h"
#include "toolkit/qt/test_access.h"
#include "toolkit/shared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef RIVURE_QT_X11
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>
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

#ifdef RIVURE_QT_X11
xcb_connection_t* x11Connection() {
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11Atom(xcb_connection_t* connection, std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window's _NET_FRAME_EXTENTS; nothing while it has none.
std::optional<QMargins> x11FrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    static const xcb_atom_t extents = x11Atom(connection, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> result;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom
        result = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                          static_cast<int>(value[1]), static_cast<int>(value[3]));
    }
    std::free(reply);
    return result;
}

// Asks the window manager, where it says it answers such a request
// (_NET_REQUEST_FRAME_EXTENTS), for the frame it will give the window when
// it is mapped, and waits a moment for the answer.
std::optional<QMargins> x11RequestFrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    static const xcb_atom_t request = x11Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    static const bool answered = [&] {
        const xcb_atom_t supported = x11Atom(connection, "_NET_SUPPORTED");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr);
        bool found = false;
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            found = request != XCB_ATOM_NONE &&
                    std::find(atoms, atoms + count, request) != atoms + count;
        }
        std::free(reply);
        return found;
    }();
    if (!answered)
        return std::nullopt;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    for (int waited = 0; waited < 100; ++waited) {
        if (const std::optional<QMargins> frame = x11FrameExtents(connection, window))
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}
#endif

// The frame around a top-level window, once the window manager has told it;
// nothing before. On X11 that is the window's _NET_FRAME_EXTENTS: Qt's own
// frame margins are measured from the window tree when the property is
// missing, and are wrong while the manager is still building the frame.
// Elsewhere Qt's margins are taken as they are. Before the window is first
// mapped (ask), the window manager is asked for the frame it will give.
std::optional<QMargins> frameExtents(QWidget& window, bool ask = false) {
    if (!window.windowHandle())
        return std::nullopt;
#ifdef RIVURE_QT_X11
    if (xcb_connection_t* connection = x11Connection()) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        std::optional<QMargins> frame = x11FrameExtents(connection, id);
        if (!frame && ask)
            frame = x11RequestFrameExtents(connection, id);
        return frame;
    }
#else
    (void)ask;
#endif
    return window.windowHandle()->frameMargins();
}

class FormWidget final : public QWidget {
  public:
    explicit FormWidget(TForm& form) : form_(form) {}

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        form_.closing();
    }
    // Sent before the window is mapped: the form takes its place then, with
    // whatever frame is known by now.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        form_.placeOnScreen();
    }
    // A window manager frames the window after it is mapped and tells its
    // size in a property of the window (_NET_FRAME_EXTENTS on X11). Qt reads
    // it after this filter has seen the event, so the form looks again once
    // the event is handled.
    bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override {
        constexpr std::uint8_t PropertyNotify = 28; // X11's event code
        if (type == "xcb_generic_event_t" &&
            (*static_cast<const std::uint8_t*>(message) & 0x7F) == PropertyNotify)
            QTimer::singleShot(0, this, [this] { form_.placeOnScreen(); });
        return QWidget::nativeEvent(type, message, result);
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (isVisible())
            form_.placeOnScreen();
    }

  private:
    TForm& form_;
};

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

} // namespace

// TComponent, TControl

TControl::TControl(TForm& Owner, std::unique_ptr<Peer> peer)
    : TComponent(Owner), peer_(std::move(peer)) {
    QWidget* widget = peer_->widget;
    widget->setParent(qt::widgetOf(Owner));
    widget->setFocusPolicy(Qt::NoFocus);
    // A hidden form shows its children with itself.
    if (widget->parentWidget()->isVisible())
        widget->show();
    Owner.controls_.push_back(this);
}

TControl::~TControl() = default;

int TControl::Left() const {
    return peer_->widget->x();
}
int TControl::Top() const {
    return peer_->widget->y();
}
int TControl::Width() const {
    return peer_->widget->width();
}
int TControl::Height() const {
    return peer_->widget->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    peer_->widget->setGeometry(left, top, width, height);
}

bool TControl::Enabled() const {
    return peer_->widget->isEnabled();
}
void TControl::SetEnabled(bool enabled) {
    peer_->widget->setEnabled(enabled);
}

void TControl::SetFont(const TFont& font) {
    qt::applyFont(*peer_->widget, font, peer_->runningText);
    fontChanged();
}

void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    peer_->widget->setFocusPolicy(order >= 0 ? Qt::StrongFocus : Qt::NoFocus);
}

// TForm

TForm::TForm(TApplication& application)
    : TComponent(*this), application_(application), peer_(std::make_unique<Peer>()) {
    peer_->widget = std::make_unique<FormWidget>(*this);
}

TForm::~TForm() {
    // The widgets go first, so that no signal reaches a control being destroyed.
    peer_->widget.reset();
    components_.clear();
}

std::string TForm::Caption() const {
    return qt::text(peer_->widget->windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
    peer_->widget->setWindowTitle(qt::text(caption));
}

void TForm::applyBounds() {
    peer_->placed = false;
    if (!peer_->widget->isVisible())
        return;
    peer_->placed = true;
    peer_->outer = QRect(left_, top_, width_, height_);
    peer_->widget->setGeometry(
        peer_->outer.marginsRemoved(frameExtents(*peer_->widget).value_or(QMargins())));
}

// The outer rectangle is decided when the form is first shown: centred on the
// screen's available area (and kept on it) or where it was defined. The
// client gets what remains inside the frame; while the frame the window
// manager gives is not yet known the client takes the whole rectangle, and
// when the frame becomes known the client is set again, position and size in
// one request, so that the frame lands on the rectangle. After that the
// window is the user's to move and size.
void TForm::placeOnScreen() {
    QWidget* window = peer_->widget.get();
    const std::optional<QMargins> known = frameExtents(*window, !peer_->placed);
    const QMargins frame = known.value_or(QMargins());
    if (peer_->placed) {
        if (peer_->settled || !known || !window->isVisible())
            return;
    } else {
        peer_->placed = true;
        QRect outer(left_, top_, std::max(1, width_), std::max(1, height_));
        if (position_ == TPosition::poScreenCenter) {
            const QScreen* screen =
                window->screen() ? window->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                const QRect area = screen->availableGeometry();
                outer.moveTo(centredStart(area.x(), area.width(), outer.width()),
                             centredStart(area.y(), area.height(), outer.height()));
            }
        }
        peer_->outer = outer;
    }
    peer_->settled = known.has_value();
    QRect client = peer_->outer.marginsRemoved(frame);
    client.setSize(client.size().expandedTo(QSize(1, 1)));
    window->setGeometry(client);
}

void TForm::SetFont(const TFont& font) {
    qt::applyFont(*peer_->widget, font);
}

// A minimised form is restored. A form that has never had the focus in one
// of its controls gives it to the first tab stop.
void TForm::Show() {
    QWidget* window = peer_->widget.get();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->focusWidget())
        return;
    for (TControl* control : controlsInTabOrder()) {
        QList<QWidget*> parts{qt::widgetOf(*control)};
        parts += qt::widgetOf(*control)->findChildren<QWidget*>();
        for (QWidget* part : parts)
            if ((part->focusPolicy() & Qt::TabFocus) && part->isEnabled() &&
                part->isVisibleTo(window)) {
                part->setFocus(Qt::TabFocusReason);
                return;
            }
    }
}

void TForm::Hide() {
    peer_->widget->hide();
}
bool TForm::Visible() const {
    return peer_->widget->isVisible();
}

void TForm::ApplyTabOrder() {
    const std::vector<TControl*> ordered = controlsInTabOrder();
    QWidget* previous = nullptr;
    for (TControl* control : ordered) {
        QList<QWidget*> chain{qt::widgetOf(*control)};
        chain += qt::widgetOf(*control)->findChildren<QWidget*>();
        // A group's buttons are all linked, in their order, though only one
        // of them at a time is reached by Tab.
        for (QWidget* widget : chain) {
            if (!(widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QRadioButton*>(widget))
                continue;
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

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
    switch (messageBoxIcon(style)) {
    case mbIconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mbIconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    const std::vector<int> answers = messageBoxAnswers(style);
    for (const int answer : answers) {
        switch (answer) {
        case idOk:
            box.addButton(QMessageBox::Ok);
            break;
        case idCancel:
            box.addButton(QMessageBox::Cancel);
            break;
        case idRetry:
            box.addButton(QMessageBox::Retry);
            break;
        case idYes:
            box.addButton(QMessageBox::Yes);
            break;
        case idNo:
            box.addButton(QMessageBox::No);
            break;
        }
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(box.buttons().value(0)));
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return idOk;
    case QMessageBox::Cancel:
        return idCancel;
    case QMessageBox::Retry:
        return idRetry;
    case QMessageBox::Yes:
        return idYes;
    case QMessageBox::No:
        return idNo;
    default:
        return messageBoxClosedAnswer(style);
    }
}

void TApplication::ShowException(const std::string& message) {
    ToolkitApplication::showErrorBox(title_, message);
}

namespace qt {

QWidget* widget(const TControl& control) {
    return widgetOf(control);
}
QWidget* widget(const TForm& form) {
    return widgetOf(form);
}

} // namespace qt

} // namespace rivure
