// The conformance suite's user on the Qt backend: Qt Test's mouse and key
// events on the widgets behind the toolkit's objects, and a timer that
// answers the modal windows as they open.

#include "conformance/driver.h"
#include "toolkit/qt/test_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace rivure::conformance {

namespace {

// Enter stands for the main Return key, not the keypad's Key_Enter, which Qt reports as a key of
// its own.
Qt::Key qtKey(Key key) {
    switch (key) {
    case Key::Tab:
        return Qt::Key_Tab;
    case Key::Enter:
        return Qt::Key_Return;
    case Key::Space:
        return Qt::Key_Space;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Home:
        return Qt::Key_Home;
    case Key::End:
        return Qt::Key_End;
    case Key::PageUp:
        return Qt::Key_PageUp;
    case Key::PageDown:
        return Qt::Key_PageDown;
    case Key::Up:
        return Qt::Key_Up;
    case Key::Down:
        return Qt::Key_Down;
    case Key::Left:
        return Qt::Key_Left;
    case Key::Right:
        return Qt::Key_Right;
    }
    // Reached only for a value that is no enumerator of Key: the switch has no default, so a
    // compiler can warn when a new key is left out of it.
    return Qt::Key_unknown;
}

// The text a keyboard's event carries along with the key code. Keys that type nothing, such as the
// arrows, give an empty string.
QString keyText(Key key) {
    switch (key) {
    case Key::Tab:
        return "\t";
    case Key::Enter:
        return "\r";
    case Key::Space:
        return " ";
    case Key::Escape:
        return QString(QChar(0x1B));
    default:
        return {};
    }
}

std::string text(const QString& string) {
    return string.toUtf8().toStdString();
}

// Gives the toolkit's id of a Qt button. A button outside these five, one added without a standard
// role included, counts as 0.
int answerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return idOk;
    case QMessageBox::Cancel:
        return idCancel;
    case QMessageBox::Yes:
        return idYes;
    case QMessageBox::No:
        return idNo;
    case QMessageBox::Retry:
        return idRetry;
    default:
        return 0;
    }
}

// Events are delivered synchronously, so a click whose handler runs a modal window returns only
// when that window has closed. Answers must therefore be queued before the action that opens the
// window; poll() gives them from a timer that runs in the modal window's own event loop.
class QtDriver final : public Driver {
  public:
    // Under a window manager a shown window becomes active a moment later.
    void settle() override {
        // Handling one event can post others, so several passes are made.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        if (QApplication::activeWindow() || QApplication::activeModalWidget())
            return;
        // Waits at most two seconds, for the first window that can become active, and goes on
        // whatever comes of it. A minimised window is passed over: after minimise() it would use
        // up the whole wait.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->isMinimized()) {
                (void)QTest::qWaitForWindowActive(window, 2000);
                break;
            }
        QApplication::processEvents();
    }

    void click(TButton& button) override {
        QTest::mouseClick(qt::widget(button), Qt::LeftButton);
        settle();
    }
    void click(TRadioGroup& group, int item) override {
        QWidget* button = qt::radioButton(group, item);
        // Eight pixels from the left edge, at half height (y 10 for a button 21 high), lies on the
        // indicator. The centre of a wide button may lie beyond a short caption, where a radio
        // button takes no click.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        settle();
    }
    void click(TListBox& list, int row) override {
        auto* widget = qobject_cast<QListWidget*>(qt::widget(list));
        QListWidgetItem* item = widget->item(row);
        // visualItemRect is in the viewport's coordinates, so the row is scrolled into view first;
        // otherwise its centre could lie outside what can be clicked.
        widget->scrollToItem(item);
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                          widget->visualItemRect(item).center());
        settle();
    }

    void press(Key key, bool shift, int repeats) override {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = QApplication::activeWindow();
        if (!focus)
            return;
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // Qt knows Shift+Tab as a key of its own, Backtab.
        const Qt::Key code = key == Key::Tab && shift ? Qt::Key_Backtab : qtKey(key);
        // A handler may destroy the widget it was called from; the QPointer is then null and
        // nothing is sent to it.
        QPointer<QWidget> target = focus;
        // With repeats 0 there is one press; with repeats 2 there are three, the second and third
        // marked as auto-repeat.
        for (int i = 0; i <= repeats && target; ++i) {
            QKeyEvent down(QEvent::KeyPress, code, modifiers, keyText(key), i > 0);
            QApplication::sendEvent(target, &down);
            settle();
            // Auto-repeat goes to where the focus is now.
            target = QApplication::focusWidget();
        }
        if (!target)
            target = QApplication::focusWidget();
        // One release ends the whole series, sent to where the focus is by then: a Tab goes down
        // in one control and up in the next. Qt's buttons need it, as they click on the release of
        // Space.
        if (target) {
            QKeyEvent up(QEvent::KeyRelease, code, modifiers, keyText(key));
            QApplication::sendEvent(target, &up);
        }
        settle();
    }

    bool focused(const TControl& control) override {
        QWidget* focus = QApplication::focusWidget();
        QWidget* widget = qt::widget(control);
        return focus && (focus == widget || widget->isAncestorOf(focus));
    }
    int focusedItem(const TRadioGroup& group) override {
        // Relies on radioButton giving null past the last item, which ends the loop.
        for (int i = 0; QWidget* button = qt::radioButton(group, i); ++i)
            if (button->hasFocus())
                return i;
        return -1;
    }

    void answerMessageBox(int answer, std::function<void(const ShownBox&)> look) override {
        // The closure runs later, from poll(), so it holds copies of its arguments. Each way
        // through it closes the box, since the code that opened the box waits for that.
        expect([answer, look](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                ADD_FAILURE() << "expected a message box, not " << text(modal->windowTitle());
                modal->close();
                return;
            }
            ShownBox shown{text(box->windowTitle()), text(box->text()), {}};
            for (QAbstractButton* button : box->buttons())
                shown.answers.push_back(answerOf(box->standardButton(button)));
            if (look)
                look(shown);
            for (QAbstractButton* button : box->buttons())
                if (answerOf(box->standardButton(button)) == answer) {
                    // The click closes the box, so neither the box nor its buttons are touched
                    // afterwards.
                    button->click();
                    return;
                }
            ADD_FAILURE() << "the message box has no button for " << answer;
            box->reject();
        });
    }

    void answerFileDialog(std::optional<std::string> name,
                          std::function<void(const ShownDialog&)> look) override {
        expect([name, look](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "expected a file dialog, not " << text(modal->windowTitle());
                modal->close();
                return;
            }
            ShownDialog shown{text(dialog->windowTitle()), {}, false};
            for (const QString& entry : dialog->nameFilters())
                shown.filters.push_back(text(entry));
            if (!name) {
                if (look)
                    look(shown);
                dialog->reject();
                return;
            }
            // The name field is found by the object name it has in Qt's own dialog; a native
            // dialog has no such child.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!edit) {
                ADD_FAILURE() << "the file dialog has no name field";
                dialog->reject();
                return;
            }
            edit->setText(QString::fromUtf8(name->c_str()));
            // A refusal is a message box of the dialog's own, opened inside
            // accept; it is closed and the dialog looked at again.
            QTimer::singleShot(0, dialog, [dialog] {
                // Queued before accept, because a refusal's box runs its event loop inside that
                // call and the timer has to fire there.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    box && box != static_cast<QWidget*>(dialog))
                    box->done(QMessageBox::Ok);
            });
            // accept is protected in QFileDialog, so it is called by name. The direct connection
            // makes it finish before the next line reads whether the dialog is still visible.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            shown.refused = dialog->isVisible();
            // Unlike the cancelled case, look comes after the attempt, so that it sees whether the
            // name was refused.
            if (look)
                look(shown);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    bool allAnswered() override { return answers_.empty(); }
    // Counts over the whole run: driver() hands out one object and nothing sets the count back.
    int unexpected() override { return unexpected_; }

    // A shown form is blocked by an application-modal window over it.
    bool enabled(const TForm& form) override {
        QWidget* window = qt::widget(form);
        QWidget* modal = QApplication::activeModalWidget();
        // A form that is itself the modal window stays reachable, and a hidden form is judged by
        // its own enabled state alone.
        if (window->isVisible() && modal && modal != window)
            return false;
        return window->isEnabled();
    }
    bool active(const TForm& form) override { return qt::widget(form)->isActiveWindow(); }
    void minimise(TForm& form) override {
        QWidget* window = qt::widget(form);
        window->showMinimized();
        // A window manager may take a while: up to 200 waits of 10 ms, two seconds in all, after
        // which the caller sees the state through minimised().
        for (int wait = 0; wait < 200 && !window->isMinimized(); ++wait)
            QTest::qWait(10);
        settle();
    }
    bool minimised(const TForm& form) override { return qt::widget(form)->isMinimized(); }
    Rect bounds(const TForm& form) override {
        const QRect frame = qt::widget(form)->frameGeometry();
        return {frame.x(), frame.y(), frame.width(), frame.height()};
    }
    Rect workArea() override {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return {area.x(), area.y(), area.width(), area.height()};
    }

    void setTheme(Theme theme) override {
        if (theme == Theme::Light) {
            QApplication::setPalette(QApplication::style()->standardPalette());
            return;
        }
        const bool contrast = theme == Theme::HighContrast;
        const QColor face = contrast ? QColor(0, 0, 0) : QColor(0x35, 0x35, 0x35);
        const QColor field = contrast ? QColor(0, 0, 0) : QColor(0x2A, 0x2A, 0x2A);
        const QColor ink = contrast ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE0, 0xE0, 0xE0);
        QPalette palette;
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
            palette.setColor(role, face);
        palette.setColor(QPalette::Base, field);
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, ink);
        QApplication::setPalette(palette);
    }

    Image grab(const TControl& control) override {
        const QImage image =
            qt::widget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        Image result{image.width(), image.height(), {}};
        // Row by row, as Image::at counts. The mask drops the alpha byte that RGB32 sets: black is
        // read as 0xFF000000 and stored as 0.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                result.pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
        return result;
    }

  private:
    void expect(std::function<void(QWidget*)> answer) {
        answers_.push_back(std::move(answer));
        arm();
    }
    void arm() {
        // A timer dies with its application; the next test has another.
        if (armed_ && armedFor_ == QCoreApplication::instance())
            return;
        armed_ = true;
        armedFor_ = QCoreApplication::instance();
        QTimer::singleShot(5, armedFor_, [this] { poll(); });
    }
    void poll() {
        // Cleared before the answer runs, so that a look that queues a further answer can arm the
        // timer again.
        armed_ = false;
        QWidget* modal = QApplication::activeModalWidget();
        // A window still open at the next poll is not answered twice. When it is destroyed last_
        // becomes null, so a later window at the same address counts as new.
        if (modal && modal != last_) {
            last_ = modal;
            if (answers_.empty()) {
                ++unexpected_;
                modal->close();
            } else {
                // Taken off the queue before it is called, as the call may itself add answers or
                // run an event loop that polls again.
                auto answer = std::move(answers_.front());
                answers_.pop_front();
                answer(modal);
            }
        }
        // Polling goes on while an answer waits or a modal window is open, and stops otherwise;
        // the next expect() starts it again.
        if (!answers_.empty() || QApplication::activeModalWidget())
            arm();
    }

    std::deque<std::function<void(QWidget*)>> answers_;
    QPointer<QWidget> last_;
    bool armed_ = false;
    QCoreApplication* armedFor_ = nullptr;
    int unexpected_ = 0;
};

} // namespace

Driver& driver() {
    static QtDriver instance;
    return instance;
}

} // namespace rivure::conformance
