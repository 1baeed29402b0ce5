#include "toolkit/forms.h"

#include "toolkit/qt/qt_support.h"
#include "toolkit/qt/test_access.h"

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

class FormWidget final : public QWidget {
  public:
    explicit FormWidget(TForm& form) : form_(form) {}

  protected:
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
    if (static_cast<TComponent*>(&Owner) != this)
        Owner.insertComponent(this);
}

TApplication& TComponent::Application() const {
    return owner_.application_;
}

TControl::TControl(TForm& Owner, std::unique_ptr<Peer> peer)
    : TComponent(Owner), peer_(std::move(peer)) {
    QWidget* widget = peer_->widget;
    widget->setParent(qt::widgetOf(Owner));
    widget->setFocusPolicy(Qt::NoFocus);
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

void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    peer_->widget->resize(width, height);
    peer_->widget->move(left, top);
    peer_->placed = false;
}

void TForm::placeOnScreen() {
    const QSize frame = peer_->widget->frameGeometry().size() - peer_->widget->size();
    const QSize client(std::max(1, width_ - frame.width()), std::max(1, height_ - frame.height()));
    const bool sameFrame =
        frame.width() == peer_->frameWidth && frame.height() == peer_->frameHeight;
    peer_->frameWidth = frame.width();
    peer_->frameHeight = frame.height();
    if (peer_->placed) {
        // A frame that arrived after the window was shown: keep the outer size.
        if (!sameFrame)
            peer_->widget->resize(client);
        return;
    }
    peer_->placed = true;
    peer_->widget->resize(client);
    if (position_ == TPosition::poScreenCenter) {
        const QScreen* screen =
            peer_->widget->screen() ? peer_->widget->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            peer_->widget->move(area.x() + (area.width() - width_) / 2,
                                area.y() + (area.height() - height_) / 2);
            return;
        }
    }
    peer_->widget->move(left_, top_);
}

void TForm::SetFont(const TFont& font) {
    qt::applyFont(*peer_->widget, font);
}

void TForm::Show() {
    peer_->widget->show();
    peer_->widget->raise();
    peer_->widget->activateWindow();
}

void TForm::Hide() {
    peer_->widget->hide();
}
bool TForm::Visible() const {
    return peer_->widget->isVisible();
}

void TForm::Close() {
    closing();
    peer_->widget->hide();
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

void TForm::ApplyTabOrder() {
    std::vector<TControl*> ordered;
    for (TControl* control : controls_)
        if (control->TabOrder() >= 0)
            ordered.push_back(control);
    std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    QWidget* previous = nullptr;
    for (TControl* control : ordered) {
        QList<QWidget*> chain{qt::widgetOf(*control)};
        chain += qt::widgetOf(*control)->findChildren<QWidget*>();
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

TApplication::TApplication(const std::string& programName)
    : title_(applicationTitle(programName)), peer_(std::make_unique<Peer>()) {
    if (QCoreApplication::instance() == nullptr) {
        toolkitProgramName = programName.empty() ? std::string("rivure") : programName;
        toolkitArgv[0] = toolkitProgramName.data();
        peer_->owned = std::make_unique<ToolkitApplication>(toolkitArgc, toolkitArgv);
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

void TApplication::Run() {
    if (terminated_ || mainForm_ == nullptr)
        return;
    mainForm_->Show();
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

namespace qt {

QWidget* widget(const TControl& control) {
    return widgetOf(control);
}
QWidget* widget(const TForm& form) {
    return widgetOf(form);
}

} // namespace qt

} // namespace rivure
