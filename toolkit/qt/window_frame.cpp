#include "toolkit/qt/window_frame.h"

#include <QWindow>

#ifdef RIVURE_QT_X11
#include <QApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace rivure::qt {

namespace {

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

} // namespace

// The frame around a top-level window, once the window manager has told it;
// nothing before. On X11 that is the window's _NET_FRAME_EXTENTS: Qt's own
// frame margins are measured from the window tree when the property is
// missing, and are wrong while the manager is still building the frame.
// Elsewhere Qt's margins are taken as they are. Before the window is first
// mapped (ask), the window manager is asked for the frame it will give.
std::optional<QMarginsF> frameExtents(QWidget& window, bool ask) {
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

} // namespace rivure::qt
