#pragma once

// Driving the real widgets in tests: the toolkit's widgets, the modal
// dialogs and message boxes that open inside handlers, made-up games.

#include "toolkit/controls.h"
#include "toolkit/forms.h"
#include "toolkit/qt/test_access.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rivure::test {

// What a message box showed when it was answered.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Closes a modal window without an answer.
inline void dismiss(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Answers the modal windows that open while it lives, in order, each with the
// next expected answer. A modal window nobody expected, or one that stays
// open after its answer, is counted as unexpected and closed, so that a test
// never hangs on one.
class ModalAnswers {
  public:
    ModalAnswers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    void expect(std::function<void(QWidget*)> answer) { answers_.push_back(std::move(answer)); }

    // Records the box, then presses its OK button.
    void expectMessageBox(ShownBox* shown = nullptr) {
        expect([shown](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box) {
                dismiss(widget);
                QFAIL("expected a message box");
            }
            if (shown)
                *shown = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            box->done(QMessageBox::Ok);
        });
    }

    // Types name into the file dialog and accepts it; inspect sees the
    // dialog first.
    void expectFileDialog(const QString& name, std::function<void(QFileDialog*)> inspect = {}) {
        expectFileDialogAnswered([name, inspect](QFileDialog* dialog) {
            if (inspect)
                inspect(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!edit) {
                dismiss(dialog);
                QFAIL("the file dialog has no file name field");
            }
            edit->setText(name);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
    }

    void expectFileDialogCancelled(std::function<void(QFileDialog*)> inspect = {}) {
        expectFileDialogAnswered([inspect](QFileDialog* dialog) {
            if (inspect)
                inspect(dialog);
            dialog->reject();
        });
    }

    bool allAnswered() const { return answers_.empty(); }
    int unexpected() const { return unexpected_; }
    QStringList unexpectedTitles() const { return unexpectedTitles_; }

  private:
    // A file dialog answered by answer; any other window fails the test.
    void expectFileDialogAnswered(std::function<void(QFileDialog*)> answer) {
        expect([answer](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog) {
                dismiss(widget);
                QFAIL("expected a file dialog");
            }
            answer(dialog);
        });
    }

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (modal == last_) {
            if (++stillOpen_ == 200) {
                ++unexpected_;
                unexpectedTitles_ << modal->windowTitle() + " (still open)";
                dismiss(modal);
            }
            return;
        }
        last_ = modal;
        stillOpen_ = 0;
        if (answers_.empty()) {
            ++unexpected_;
            unexpectedTitles_ << modal->windowTitle();
            dismiss(modal);
            return;
        }
        const auto answer = std::move(answers_.front());
        answers_.pop_front();
        answer(modal);
    }

    QTimer timer_;
    QPointer<QWidget> last_;
    std::deque<std::function<void(QWidget*)>> answers_;
    int stillOpen_ = 0;
    int unexpected_ = 0;
    QStringList unexpectedTitles_;
};

// The offscreen platform warns of every window operation it leaves out
// (raising, size hints); the tests' output keeps everything else. Call it
// once the test run has installed its own handler.
inline void quietOffscreenPlatform() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtWarningMsg && message.startsWith("This plugin does not support"))
                return;
            if (previous)
                previous(type, context, message);
        });
}

inline void click(TButton* button) {
    QTest::mouseClick(qt::widget(button), Qt::LeftButton);
}

// Clicks the item's round button, where a user clicks.
inline void click(TRadioGroup* group, int index) {
    QWidget* button = qt::radioButton(group, index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// A key pressed and released where the keyboard's focus is, as a user types it.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the keyboard focus");
    QTest::keyClick(focus, key, modifiers);
}

inline QListWidget* listWidget(TListBox* list) {
    return qobject_cast<QListWidget*>(qt::widget(list));
}

inline void selectRow(TListBox* list, int row) {
    QListWidget* widget = listWidget(list);
    QListWidgetItem* item = widget->item(row);
    QVERIFY(item);
    widget->scrollToItem(item);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(item).center());
}

inline std::vector<std::string> rows(TListBox* list) {
    std::vector<std::string> result;
    for (int i = 0; i < list->Items().Count(); ++i)
        result.push_back(list->Items().Strings(i));
    return result;
}

inline QString caption(TLabel* label) {
    return QString::fromStdString(label->Caption());
}

} // namespace rivure::test
