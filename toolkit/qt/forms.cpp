#include "toolkit/forms.h"

#include "toolkit/qt/qt_support.h"
#include "toolkit/qt/test_access.h"
#include "toolkit/qt/window_frame.h"
#include "toolkit/shared.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace rivure {

namespace {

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

void TControl::applyFont() {
    qt::applyFont(*peer_->widget, Font(), peer_->runningText);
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
                      qt::frameExtents(*peer_->widget).value_or(QMarginsF()))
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
    const std::optional<QMarginsF> known = qt::frameExtents(*window, !peer_->placed);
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
                qt::correctOnceMapped(*window, peer_->client, peer_->corrected);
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

// Qt passes the form's font on to each widget without a font of its own.
void TForm::applyFont() {
    qt::applyFont(*peer_->widget, font_);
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

namespace qt {

QWidget* widget(const TControl& control) {
    return widgetOf(control);
}
QWidget* widget(const TForm& form) {
    return widgetOf(form);
}

} // namespace qt

} // namespace rivure
