/*
 * Runs the toolkit's windows on Qt Widgets: an application object owns the forms, and a form owns
 * one top-level widget and the components placed on it. Window events come in through the form's
 * widget, which hands them to closing and placeOnScreen, while program calls go straight to the
 * wrapped widgets. Closing the main form leads to Terminate, which ends the loop started by Run.
 * Exceptions from handlers end up in one error box, either through Dispatch or through the
 * application's notify. Destruction goes from widgets to components to the Qt application, and
 * that order matters.
 */
#include "toolkit/forms.h"

#include "toolkit/qt_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace rivure {

namespace {

// The toolkit's Qt application. Everything that reaches Qt's event handling
// unhandled is shown in the error box too; the loop goes on.
class ToolkitApplication final : public QApplication {
  public:
    ToolkitApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // An exception must not travel through Qt's own event code, so it is stopped here. False tells
    // Qt that the receiver did not handle the event.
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

    // Static, so that it also works when the process's Qt application is of another class. An
    // empty message shows as a lone ".".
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
// toolkitArgv[0] points into this string's buffer, so the string must stay unchanged while the Qt
// application lives.
std::string toolkitProgramName;
char* toolkitArgv[] = {nullptr, nullptr};

// Null when there is no Qt application or when it is not a ToolkitApplication; callers must test
// for that.
ToolkitApplication* toolkitApplication() {
    return dynamic_cast<ToolkitApplication*>(QCoreApplication::instance());
}

class FormWidget final : public QWidget {
  public:
    explicit FormWidget(TForm& form) : form_(form) {}

  protected:
    // Accepting the event only hides the widget, so a form that is not the main one can be shown
    // again later.
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        form_.closing();
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        form_.placeOnScreen();
        // A window manager adds its frame after the window is mapped.
        QTimer::singleShot(0, this, [this] { form_.placeOnScreen(); });
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (isVisible())
            form_.placeOnScreen();
    }

  private:
    TForm& form_;
};

} // namespace

// Both slashes count as separators on every platform: "C:\Tools\MYEDIT.V2.EXE" gives "MYEDIT",
// then "Myedit". A name that starts with "." gives an empty title.
std::string applicationTitle(const std::string& programName) {
    const std::size_t slash = programName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? programName : programName.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return name;
    const QString rest = qt::text(name).mid(1).toLower();
    const QString first = qt::text(name).left(1);
    return qt::text(first + rest);
}

// TComponent, TControl

TComponent::TComponent(TForm& Owner) : owner_(Owner) {
    // A form is its own owner. Without this test it would put itself into its own component list,
    // which is not yet constructed here, and later delete itself. Other components pass into the
    // form's ownership, so they must be created with new.
    if (static_cast<TComponent*>(&Owner) != this)
        Owner.insertComponent(this);
}

TApplication& TComponent::Application() const {
    return owner_.application_;
}

TControl::TControl(TForm& Owner, QWidget* widget) : TComponent(Owner), widget_(widget) {
    widget_->setParent(Owner.clientArea());
    widget_->setFocusPolicy(Qt::NoFocus);
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    widget_->show();
    Owner.controls_.push_back(this);
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return widget_->width();
}
int TControl::Height() const {
    return widget_->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
}

bool TControl::Enabled() const {
    return widget_->isEnabled();
}
void TControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}

void TControl::SetFont(const TFont& font) {
    qt::applyFont(*widget_, font);
    // Comes after the font is applied, so that an override can measure with the new one.
    fontChanged();
}

// Sets only the order and the focus policy; the Qt focus chain follows when ApplyTabOrder runs.
void TControl::SetTabOrder(int order) {
    tabOrder_ = order;
    widget_->setFocusPolicy(order >= 0 ? Qt::StrongFocus : Qt::NoFocus);
}

// TForm

TForm::TForm(TApplication& application)
    : TComponent(*this), application_(application), widget_(std::make_unique<FormWidget>(*this)) {}

TForm::~TForm() {
    // The widgets go first, so that no signal reaches a control being destroyed.
    widget_.reset();
    // The form's widget has deleted its child widgets by now, so a control's destructor must not
    // touch its widget.
    components_.clear();
}

QWidget* TForm::widget() const {
    return widget_.get();
}
QWidget* TForm::clientArea() const {
    return widget_.get();
}

std::string TForm::Caption() const {
    return qt::text(widget_->windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
    widget_->setWindowTitle(qt::text(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Qt's resize sets the size without the frame, so this is provisional; clearing placed_ makes
    // placeOnScreen work out the outer size again.
    widget_->resize(width, height);
    widget_->move(left, top);
    placed_ = false;
}

void TForm::placeOnScreen() {
    const QSize frame = widget_->frameGeometry().size() - widget_->size();
    // The noted size includes the frame: 400 by 300 with a frame adding 8 and 30 leaves a client
    // area of 392 by 270. The minimum of 1 keeps the size valid when the frame is larger than the
    // form.
    const QSize client(std::max(1, width_ - frame.width()), std::max(1, height_ - frame.height()));
    const bool sameFrame = frame.width() == frameWidth_ && frame.height() == frameHeight_;
    frameWidth_ = frame.width();
    frameHeight_ = frame.height();
    // Once placed, the form is resized only when the frame's size changes, so moving the window
    // does not undo a size the user gave it.
    if (placed_) {
        // A frame that arrived after the window was shown: keep the outer size.
        if (!sameFrame)
            widget_->resize(client);
        return;
    }
    // Set before the calls below, because move can raise a move event that enters this method
    // again.
    placed_ = true;
    widget_->resize(client);
    if (position_ == TPosition::poScreenCenter) {
        const QScreen* screen =
            widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Centres the outer size: a 400 pixel wide form on a work area 1920 wide starting at 0
            // lands at x = 760.
            widget_->move(area.x() + (area.width() - width_) / 2,
                          area.y() + (area.height() - height_) / 2);
            return;
        }
    }
    widget_->move(left_, top_);
}

void TForm::SetFont(const TFont& font) {
    qt::applyFont(*widget_, font);
}

void TForm::Show() {
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void TForm::Hide() {
    widget_->hide();
}
bool TForm::Visible() const {
    return widget_->isVisible();
}

void TForm::Close() {
    // Hiding a widget raises no close event, so closing has to be called here.
    closing();
    widget_->hide();
}

void TForm::closing() {
    if (application_.MainForm() == this)
        application_.Terminate();
}

void TForm::DoCreate() {
    // A handler that throws gets the error box, and the form stays created.
    application_.Dispatch([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

void TForm::ApplyTabOrder() {
    std::vector<TControl*> ordered;
    for (TControl* control : controls_)
        if (control->TabOrder() >= 0)
            ordered.push_back(control);
    // Stable, so equal orders keep the order of creation: controls A, B, C, D with orders 2, 0,
    // -1, 0 are visited as B, D, A.
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    QWidget* previous = nullptr;
    for (TControl* control : ordered) {
        // A control may be a frame whose inner widgets take the focus, so its descendants are
        // linked too, right after the control itself.
        QList<QWidget*> chain{control->widget()};
        chain += control->widget()->findChildren<QWidget*>();
        for (QWidget* widget : chain) {
            if (!(widget->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

// TApplication

TApplication::TApplication(const std::string& programName) : title_(applicationTitle(programName)) {
    if (QCoreApplication::instance() == nullptr) {
        toolkitProgramName = programName.empty() ? std::string("rivure") : programName;
        toolkitArgv[0] = toolkitProgramName.data();
        owned_ = std::make_unique<ToolkitApplication>(toolkitArgc, toolkitArgv);
    }
    // Hiding the last window must not end the loop; that is left to Terminate.
    QApplication::setQuitOnLastWindowClosed(false);
    if (ToolkitApplication* application = toolkitApplication())
        application->title = title_;
}

TApplication::~TApplication() {
    // Widgets must be gone before the Qt application is destroyed.
    forms_.clear();
    owned_.reset();
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    // Taken before the move below, which leaves form empty.
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::Run() {
    if (terminated_ || mainForm_ == nullptr)
        return;
    mainForm_->Show();
    // Showing the form can run handlers that call Terminate. With running_ still false no exit
    // reaches Qt, so exec would start and not end.
    if (terminated_)
        return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Told to end with no loop running, Qt would end the next modal loop at
    // once instead.
    if (running_)
        QCoreApplication::exit(0);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int style) {
    QMessageBox box;
    box.setWindowTitle(qt::text(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(qt::text(text));
    // Keeps only the icon bits: 0x31 becomes 0x30, the warning icon. The buttons do not depend on
    // style.
    switch (style & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

void TApplication::ShowException(const std::string& message) {
    ToolkitApplication::showErrorBox(title_, message);
}

// The outer try is needed because an exception leaving a noexcept function ends the program, and
// showing the error box can itself throw.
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

} // namespace rivure
