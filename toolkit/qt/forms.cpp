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
#include <cmath>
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

// Where the X server has the window now, on the root window, in the screen's
// pixels; nothing when it cannot tell.
std::optional<QRect> x11WindowGeometry(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_geometry_reply_t* size =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    std::optional<QRect> result;
    if (size && place)
        result = QRect(place->dst_x, place->dst_y, size->width, size->height);
    std::free(size);
    std::free(place);
    return result;
}

// Asks for the window's place and size in the screen's pixels, past Qt, which
// takes a request for the geometry it believes the window has already for
// done.
void x11MoveResize(xcb_connection_t* connection, xcb_window_t window, const QRect& rect) {
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y()),
        static_cast<std::uint32_t>(rect.width()), static_cast<std::uint32_t>(rect.height())};
    xcb_configure_window(connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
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
std::optional<QMarginsF> frameExtents(QWidget& window, bool ask = false) {
    if (!window.windowHandle())
        return std::nullopt;
#ifdef RIVURE_QT_X11
    if (xcb_connection_t* connection = x11Connection()) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        std::optional<QMargins> frame = x11FrameExtents(connection, id);
        if (!frame && ask)
            frame = x11RequestFrameExtents(connection, id);
        // The window manager counts in the screen's pixels, the form in
        // logical ones: a frame of 1 pixel at twice the scale is half a
        // logical pixel, rounded only with the client's rectangle.
        if (frame)
            return QMarginsF(*frame) / window.devicePixelRatioF();
        return std::nullopt;
    }
#else
    (void)ask;
#endif
    return QMarginsF(window.windowHandle()->frameMargins());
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
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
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

namespace {

// The available area of the screen the window is on, or of the primary one.
QRect workArea(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// How long after the frame is known a window manager may still put the window
// elsewhere than asked, and be asked once more.
constexpr int CorrectionWindowMs = 3000;
// When the window is looked at again after the frame became known.
constexpr int CorrectionLookMs = 250;

} // namespace

// Once the window is mapped: where it is not where it was asked to be (some
// window managers ignore the first request), it is asked once more, and
// corrected is set. On X11 the X server's geometry counts, in the screen's
// pixels; Qt's own holds what was asked.
void correctOnceMapped(QWidget& window, const QRect& client, bool& corrected) {
#ifdef RIVURE_QT_X11
    if (xcb_connection_t* connection = x11Connection()) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        const qreal ratio = window.devicePixelRatioF();
        const QRect wanted(qRound(client.x() * ratio), qRound(client.y() * ratio),
                           qRound(client.width() * ratio), qRound(client.height() * ratio));
        const std::optional<QRect> actual = x11WindowGeometry(connection, id);
        const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
        if (actual &&
            !(near(actual->x(), wanted.x()) && near(actual->y(), wanted.y()) &&
              near(actual->width(), wanted.width()) && near(actual->height(), wanted.height()))) {
            corrected = true;
            x11MoveResize(connection, id, wanted);
        }
        return;
    }
#endif
    if (window.geometry() != client) {
        corrected = true;
        window.setGeometry(client);
    }
}

namespace qt {

FormPlacement placeForm(const QRect& defined, bool centred, const QRect& area,
                        const QMarginsF& frame) {
    // The design's frame: a 4-pixel border around a 19-pixel caption.
    const QSizeF outerSize = QSizeF(defined.size().expandedTo(QSize(1, 1)));
    const QSizeF designClient = outerSize.shrunkBy(QMarginsF(4, 23, 4, 4)).expandedTo(QSizeF(1, 1));
    const QSizeF client = outerSize.shrunkBy(frame).expandedTo(designClient);
    QRectF outer(QPointF(defined.topLeft()), client.grownBy(frame));
    if (area.isValid()) {
        if (centred)
            outer.moveTo(centredStart(area.x(), area.width(), qRound(outer.width())),
                         centredStart(area.y(), area.height(), qRound(outer.height())));
        // Moved the least that keeps it on the area; a larger one at its top left.
        outer.moveTo(
            std::max<qreal>(area.x(), std::min(outer.x(), area.x() + area.width() - outer.width())),
            std::max<qreal>(area.y(),
                            std::min(outer.y(), area.y() + area.height() - outer.height())));
    }
    // The client in whole logical pixels, rounded inwards so that the frame
    // does not reach past the area (at a fractional scale a frame can be a
    // fraction of a logical pixel), but never below the design's size.
    const QRectF inside = outer.marginsRemoved(frame);
    const int left = static_cast<int>(std::ceil(inside.left() - 0.001));
    const int top = static_cast<int>(std::ceil(inside.top() - 0.001));
    const int width = std::max(static_cast<int>(std::floor(inside.right() + 0.001)) - left,
                               static_cast<int>(designClient.width()));
    const int height = std::max(static_cast<int>(std::floor(inside.bottom() + 0.001)) - top,
                                static_cast<int>(designClient.height()));
    return {outer.toRect(), QRect(left, top, width, height)};
}

} // namespace qt

void TForm::applyBounds() {
    peer_->placed = false;
    if (!peer_->widget->isVisible())
        return;
    peer_->placed = true;
    peer_->client =
        qt::placeForm(QRect(left_, top_, width_, height_), false, workArea(*peer_->widget),
                      frameExtents(*peer_->widget).value_or(QMarginsF()))
            .client;
    peer_->widget->setGeometry(peer_->client);
}

// The place is decided when the form is first shown: centred on the screen's
// available area or where it was defined, kept wholly on that area, with the
// client at least the design's (see qt::placeForm). While the frame the window
// manager gives is not yet known the client takes the whole rectangle; when
// the frame becomes known the client is set again, position and size in one
// request, so that the frame lands on the rectangle. A window manager that
// then puts the window elsewhere all the same (some ignore the first request)
// is asked once more, once the window is mapped. After that the window is the
// user's to move and size.
void TForm::placeOnScreen() {
    QWidget* window = peer_->widget.get();
    const std::optional<QMarginsF> known = frameExtents(*window, !peer_->placed);
    const auto place = [&] {
        return qt::placeForm(QRect(left_, top_, width_, height_),
                             position_ == TPosition::poScreenCenter, workArea(*window),
                             known.value_or(QMarginsF()))
            .client;
    };
    if (peer_->placed && peer_->settled) {
        if (known && window->isVisible() && peer_->sinceSettled.elapsed() < CorrectionWindowMs) {
            // A window manager may state a frame of nothing first and the
            // real one a moment later (awesome): the client is fitted again.
            if (*known != peer_->frame) {
                peer_->frame = *known;
                peer_->client = place();
                peer_->corrected = false;
            }
            if (!peer_->corrected)
                correctOnceMapped(*window, peer_->client, peer_->corrected);
        }
        return;
    }
    if (peer_->placed && (!known || !window->isVisible()))
        return;
    peer_->placed = true;
    peer_->settled = known.has_value();
    if (peer_->settled) {
        peer_->frame = *known;
        peer_->sinceSettled.start();
        // A window manager that ignores the request answers with no event
        // that says so: look again a moment later.
        for (const int delay : {CorrectionLookMs, 4 * CorrectionLookMs})
            QTimer::singleShot(delay, window, [this] { placeOnScreen(); });
    }
    peer_->client = place();
    window->setGeometry(peer_->client);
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
