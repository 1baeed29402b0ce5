// The toolkit's own guarantees: one dispatch point with its error box, the
// application's title, click events raised once per user change and never
// while a window is built, list selection, the dialog filter notation.

#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"
#include "toolkit/qt/name_filters.h"
#include "ui_test_support.h"

#include <QTest>

#include <stdexcept>

using namespace rivure;
using rivure::test::ModalAnswers;
using rivure::test::ShownBox;

namespace {

// An application of the toolkit with one form, its main one, as most cases
// need.
struct OneForm {
    // The program's name matters to cases that look at a box's title, as the title is made from
    // it.
    explicit OneForm(const char* program = "rivure") : application(TFileName(program)) {
        application.CreateForm(form);
    }
    TApplication application;
    TForm* form = nullptr;
};

// Five items in three columns, A B | C D | E, at the given stop of the tab
// order.
TRadioGroup* fiveItemGroup(TForm& form, int tabOrder) {
    // Five items in three columns make two to a column, filled downwards. By index, 0 and 1 stand
    // in the first column, 2 and 3 in the second and 4 alone in the third.
    auto* group = new TRadioGroup(form);
    group->SetBounds(8, 8, 305, 105);
    group->SetColumns(3);
    for (const char* item : {"A", "B", "C", "D", "E"})
        group->Items().Add(item);
    group->SetTabOrder(tabOrder);
    return group;
}

} // namespace

// Qt Test runs each private slot as a case; one with a partner of the same name ending in _data
// runs once for each row the partner adds, and QFETCH reads that row's columns.
class ToolkitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { rivure::test::quietOffscreenPlatform(); }
    // The directory goes first, whether its separator is a slash or a backslash, then everything
    // from the first dot on. The first character stays as it is and the rest becomes lower case:
    // RIVURE.EXE gives Rivure, but dRAVEDIT gives dravedit. Were the dot looked for before the
    // directory was gone, /a.b/Edit would be cut inside its directory.
    void titleIsTheProgramFileNameUpToItsFirstDot_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("unix path") << "/opt/pg/RIVURE/rivure"
                                   << "rivure";
        QTest::newRow("windows path") << "C:\\PG\\DRAV\\RIVURE.EXE"
                                      << "Rivure";
        QTest::newRow("first dot") << "/x/My.Prog.exe"
                                   << "My";
        QTest::newRow("first character kept") << "dRAVEDIT"
                                              << "dravedit";
        QTest::newRow("dot in a directory") << "/a.b/Edit"
                                            << "Edit";
        QTest::newRow("nothing before the dot") << "/x/.hidden"
                                                << "";
    }
    void titleIsTheProgramFileNameUpToItsFirstDot() {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(QString::fromStdString(applicationTitle(TFileName(program.toStdString()))), title);
    }

    // Where a form stands for a frame of a given width, in logical pixels:
    // the client keeps at least the design's (the outer size less a 4-pixel
    // border and a 19-pixel caption), and the whole stays on the work area,
    // moved the least.
    void aFormStandsWhollyOnTheAreaWithAtLeastTheDesignsClient_data() {
        QTest::addColumn<QRect>("defined");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMarginsF>("frame");
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("client");
        const QRect screen(0, 0, 1280, 1024);
        // The design's client is 640 - 8 = 632 wide and 480 - 27 = 453 high. This frame leaves 638
        // by 455, which is enough, so the outer size stays. Centred, it stands at (1280 - 640) / 2
        // = 320 and (1024 - 480) / 2 = 272.
        QTest::newRow("thin frame: the outer size as defined")
            << QRect(0, 0, 640, 480) << true << screen << QMarginsF(1, 20, 1, 5)
            << QRect(320, 272, 640, 480) << QRect(321, 292, 638, 455);
        // The limit case: the frame takes 8 and 27 pixels, which leaves the design's 632 by 453 to
        // the pixel.
        QTest::newRow("the design's frame exactly")
            << QRect(0, 0, 640, 480) << true << screen << QMarginsF(4, 23, 4, 4)
            << QRect(320, 272, 640, 480) << QRect(324, 295, 632, 453);
        // Keeping 632 by 453 inside this frame takes 632 + 10 = 642 by 453 + 47 = 500. The
        // centring uses the grown size: (1280 - 642) / 2 = 319 and (1024 - 500) / 2 = 262.
        QTest::newRow("thicker frame: the outer rectangle grows, centred")
            << QRect(0, 0, 640, 480) << true << screen << QMarginsF(5, 42, 5, 5)
            << QRect(319, 262, 642, 500) << QRect(324, 304, 632, 453);
        // With margins of zero the client is the outer rectangle itself.
        QTest::newRow("no frame known yet")
            << QRect(0, 0, 640, 480) << true << screen << QMarginsF() << QRect(320, 272, 640, 480)
            << QRect(320, 272, 640, 480);
        QTest::newRow("at its place")
            << QRect(235, 195, 496, 424) << false << screen << QMarginsF(1, 20, 1, 5)
            << QRect(235, 195, 496, 424) << QRect(236, 215, 494, 399);
        // At its defined place the form would end at 235 + 496 = 731 and 195 + 424 = 619, beyond
        // 640 and 512. It moves back just to the edges: 640 - 496 = 144 and 512 - 424 = 88.
        QTest::newRow("moved the least to stay on the area (twice the scale)")
            << QRect(235, 195, 496, 424) << false << QRect(0, 0, 640, 512)
            << QMarginsF(0.5, 10, 0.5, 2.5) << QRect(144, 88, 496, 424) << QRect(145, 98, 494, 411);
        // The area's own origin counts in the centring: 24 + (1000 - 480) / 2 = 284.
        QTest::newRow("centred on a work area below a panel")
            << QRect(0, 0, 640, 480) << true << QRect(0, 24, 1280, 1000) << QMarginsF(1, 20, 1, 5)
            << QRect(320, 284, 640, 480) << QRect(321, 304, 638, 455);
        // Centring would give a corner left of and above the area; the top left is held instead,
        // so the caption stays on the screen, and the size is not cut down.
        QTest::newRow("larger than the area: at its top left")
            << QRect(0, 0, 640, 480) << true << QRect(10, 20, 600, 400) << QMarginsF(1, 20, 1, 5)
            << QRect(10, 20, 640, 480) << QRect(11, 40, 638, 455);
        // The client's edges fall at 0.5 and 639.5 across, and at 26 and 493.5 down. Rounded
        // inwards they are 1, 639, 26 and 493, which makes 638 by 467; rounding outwards would put
        // the client under the frame.
        QTest::newRow("a fraction of a pixel of frame: the client rounded inwards")
            << QRect(0, 0, 640, 480) << true << QRect(0, 0, 640, 512)
            << QMarginsF(0.5, 10, 0.5, 2.5) << QRect(0, 16, 640, 480) << QRect(1, 26, 638, 467);
    }
    void aFormStandsWhollyOnTheAreaWithAtLeastTheDesignsClient() {
        QFETCH(QRect, defined);
        QFETCH(bool, centred);
        QFETCH(QRect, area);
        QFETCH(QMarginsF, frame);
        QFETCH(QRect, outer);
        QFETCH(QRect, client);
        // The work area and the frame are passed in, so frames of different window managers are
        // tried here without showing a window.
        const qt::FormPlacement placement = qt::placeForm(defined, centred, area, frame);
        QCOMPARE(placement.outer, outer);
        QCOMPARE(placement.client, client);
    }

    // A dot is added whatever the message ends in, so an empty message shows a lone dot and one
    // that has its dot shows two.
    void anExceptionInAHandlerIsShownInTheErrorBoxAndTheLoopGoesOn_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << "Access violation"
                                 << "Access violation.";
        QTest::newRow("empty message") << ""
                                       << ".";
        QTest::newRow("message ending in a dot") << "Disk full."
                                                 << "Disk full..";
    }
    void anExceptionInAHandlerIsShownInTheErrorBoxAndTheLoopGoesOn() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        OneForm one("/opt/pg/RIVURE/Rivure.exe");
        TForm* form = one.form;
        auto* button = new TButton(*form);
        button->SetBounds(10, 10, 75, 25);
        int clicks = 0;
        button->OnClick = [&](TObject* sender) {
            // A failed QCOMPARE returns from the function it stands in, here the handler alone.
            // The throw is then not reached, and no error box comes.
            QCOMPARE(sender, static_cast<TObject*>(button));
            ++clicks;
            throw std::runtime_error(message.toStdString());
        };
        form->Show();

        ModalAnswers answers;
        ShownBox box;
        // Queued before the click, which does not return while the error box is open.
        answers.expectMessageBox(&box);
        test::click(button);
        QCOMPARE(clicks, 1);
        QVERIFY(answers.allAnswered());
        QCOMPARE(box.text, shown);
        QCOMPARE(box.title, QString("Rivure"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        // The window goes on working.
        answers.expectMessageBox();
        test::click(button);
        QCOMPARE(clicks, 2);
        QVERIFY(answers.allAnswered());
        QVERIFY(form->Visible());
        QVERIFY(!one.application.Terminated());
        // Shows that each exception raised one box and no more.
        QCOMPARE(answers.unexpected(), 0);
    }

    void anErrorInTheCreationHandlerIsShownAndTheFormIsCreatedAllTheSame() {
        TApplication application(TFileName("rivure"));
        ModalAnswers answers;
        ShownBox box;
        answers.expectMessageBox(&box);

        // The handler is set in the constructor, so it is in place when the form's creation event
        // is raised. It changes the label and then throws, so that the test can tell work done
        // before the error from a form that was never set up.
        struct Throwing : TForm {
            explicit Throwing(TApplication& app) : TForm(app) {
                label = new TLabel(*this);
                OnCreate = [this](TObject*) {
                    label->SetCaption("before");
                    throw std::runtime_error("cannot go on");
                };
            }
            TLabel* label;
        };
        Throwing* form = nullptr;
        application.CreateForm(form);
        // Runs the event loop while it waits, so the case holds whether the box comes during
        // CreateForm or after it.
        QTRY_VERIFY(answers.allAnswered());
        QCOMPARE(box.text, QString("cannot go on."));
        QCOMPARE(application.MainForm(), form);
        QCOMPARE(form->label->Caption(), std::string("before"));
        QVERIFY(!application.Terminated());

        // The loop then shows the window with what the handler had done.
        bool shown = false;
        // Queued before Run, which keeps control until the main form closes. Visibility is noted
        // inside the loop, before the close hides the form; after Run it would be too late to ask.
        QTimer::singleShot(0, qt::widget(form), [&] {
            shown = form->Visible();
            qt::widget(form)->close();
        });
        application.Run();
        QVERIFY(shown);
        QVERIFY(application.Terminated());
    }

    void messageBoxStyleZeroHasOnlyOkAndNoIcon() {
        TApplication application(TFileName("rivure"));
        ModalAnswers answers;
        ShownBox box;
        answers.expectMessageBox(&box);
        // The call returns once the box has been answered, so the answer had to be queued above.
        QCOMPARE(application.ShowMessageBox("Some text", "Some caption", mbOk), idOk);
        QCOMPARE(box.title, QString("Some caption"));
        QCOMPARE(box.text, QString("Some text"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void radioGroupClicksOncePerUserChangeAndNeverWhileBuilt() {
        OneForm one;
        TForm* form = one.form;
        auto* group = new TRadioGroup(*form);
        int clicks = 0;
        std::vector<int> seen;
        // Set before columns, items and selection are given, so that a click raised by any of
        // these steps would be counted. The handler reads ItemIndex itself, which shows that the
        // selection has already changed when the event comes.
        group->OnClick = [&](TObject*) {
            ++clicks;
            seen.push_back(group->ItemIndex());
        };
        group->SetBounds(8, 8, 305, 105);
        group->SetColumns(3);
        for (const char* item : {"A", "B", "C", "D", "E"})
            group->Items().Add(item);
        group->SetItemIndex(2);
        group->SetTabOrder(0);
        QCOMPARE(clicks, 0);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(qt::widget(form)));

        test::click(group, 2); // already selected
        QCOMPARE(clicks, 0);
        test::click(group, 4);
        QCOMPARE(clicks, 1);
        QCOMPARE(group->ItemIndex(), 4);
        group->SetItemIndex(0); // by the program, not the user
        QCOMPARE(clicks, 1);
        qt::radioButton(group, 0)->setFocus();
        // An arrow key counts as a change by the user: it moves the selection from item 0 to item
        // 1 and raises the event.
        QTest::keyClick(qt::radioButton(group, 0), Qt::Key_Down);
        QCOMPARE(group->ItemIndex(), 1);
        QCOMPARE(clicks, 2);
        // One entry for the mouse and one for the key; the program's own change to 0 in between
        // has left none.
        QCOMPARE(seen, (std::vector<int>{4, 1}));
    }

    // In item order, whatever the columns: A B | C D | E.
    void radioGroupArrowKeysGoByItemOrderWrapAroundAndClickOnce_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Item 1 is at the foot of the first column, and 2 at the head of the second.
        QTest::newRow("Down at a column's foot") << 1 << int(Qt::Key_Down) << 2;
        // Moving by position would go from B across to D, item 3; item order gives C, item 2.
        QTest::newRow("Right goes to the next item") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("Up at a column's head") << 2 << int(Qt::Key_Up) << 1;
        // From D the neighbour on the left is B, item 1; item order gives C, item 2, which stands
        // above D.
        QTest::newRow("Left goes to the previous item") << 3 << int(Qt::Key_Left) << 2;
        QTest::newRow("Down at the last wraps") << 4 << int(Qt::Key_Down) << 0;
        QTest::newRow("Right at the last wraps") << 4 << int(Qt::Key_Right) << 0;
        QTest::newRow("Up at the first wraps") << 0 << int(Qt::Key_Up) << 4;
        QTest::newRow("Left at the first wraps") << 0 << int(Qt::Key_Left) << 4;
    }
    void radioGroupArrowKeysGoByItemOrderWrapAroundAndClickOnce() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        OneForm one;
        TForm* form = one.form;
        TRadioGroup* group = fiveItemGroup(*form, 0);
        group->SetItemIndex(start);
        form->ApplyTabOrder();
        std::vector<int> seen;
        group->OnClick = [&](TObject*) { seen.push_back(group->ItemIndex()); };
        form->Show();
        // Waits for the window to be active, not merely exposed, as QApplication::focusWidget()
        // gives a widget of the active window.
        QVERIFY(QTest::qWaitForWindowActive(qt::widget(form)));
        qt::radioButton(group, start)->setFocus();
        test::press(static_cast<Qt::Key>(key));
        QCOMPARE(group->ItemIndex(), expected);
        // The focus has to move along with the selection, or the next arrow key would start from
        // the old item.
        QCOMPARE(QApplication::focusWidget(), qt::radioButton(group, expected));
        // Comparing the whole list checks two things at once: a single event came, and the new
        // index could already be read in it.
        QCOMPARE(seen, std::vector<int>{expected});
    }

    // A group is one stop of the tab order, at its checked button, or at its
    // first while none is checked; the stop follows the selection.
    void radioGroupIsOneTabStopAtItsCheckedButton() {
        OneForm one;
        TForm* form = one.form;
        auto* before = new TButton(*form);
        before->SetBounds(8, 120, 75, 25);
        before->SetTabOrder(0);
        TRadioGroup* group = fiveItemGroup(*form, 1);
        auto* after = new TButton(*form);
        after->SetBounds(100, 120, 75, 25);
        after->SetTabOrder(2);
        // Applied once all three controls have their numbers: the button before is 0, the group 1
        // and the button after 2.
        form->ApplyTabOrder();
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(qt::widget(form)));
        auto focus = [] { return QApplication::focusWidget(); };

        qt::widget(before)->setFocus();
        test::press(Qt::Key_Tab);
        QCOMPARE(focus(), qt::radioButton(group, 0)); // none checked: the first
        test::press(Qt::Key_Tab);
        QCOMPARE(focus(), qt::widget(after));

        // Changed while the focus is outside the group, so the stop must follow a selection made
        // by the program too.
        group->SetItemIndex(3);
        test::press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focus(), qt::radioButton(group, 3));
        // One step back leaves the group altogether; it does not go on to item 2.
        test::press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focus(), qt::widget(before));
        // Entered forwards, the group still takes the focus at its checked button, not at its
        // first.
        test::press(Qt::Key_Tab);
        QCOMPARE(focus(), qt::radioButton(group, 3));

        // Moved by the user, the stop moves with the selection.
        test::press(Qt::Key_Down);
        QCOMPARE(group->ItemIndex(), 4);
        test::press(Qt::Key_Tab);
        QCOMPARE(focus(), qt::widget(after));
        // Back from outside, the stop is the button the arrow key chose, no longer item 3.
        test::press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focus(), qt::radioButton(group, 4));
    }

    void returnEnterAndSpacePressTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // Qt has a separate key code for the keypad's Enter, and its events carry the keypad
        // modifier, so handling Return alone would not pass this row.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void returnEnterAndSpacePressTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        OneForm one;
        TForm* form = one.form;
        auto* button = new TButton(*form);
        button->SetBounds(8, 8, 75, 25);
        button->SetTabOrder(0);
        int clicks = 0;
        button->OnClick = [&](TObject*) { ++clicks; };
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(qt::widget(form)));
        qt::widget(button)->setFocus();
        test::press(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        // A press and its release together make one click, not one for each.
        QCOMPARE(clicks, 1);
    }

    void disabledButtonRaisesNoClick() {
        OneForm one;
        TForm* form = one.form;
        auto* button = new TButton(*form);
        button->SetBounds(0, 0, 75, 25);
        int clicks = 0;
        button->OnClick = [&](TObject*) { ++clicks; };
        form->Show();
        // Disabled after the form is shown, with the handler in place. The same click once the
        // button is enabled again proves that the first one was aimed right and was held back by
        // the disabling alone.
        button->SetEnabled(false);
        test::click(button);
        QCOMPARE(clicks, 0);
        button->SetEnabled(true);
        test::click(button);
        QCOMPARE(clicks, 1);
    }

    void listBoxRowsStayInOrderAndClearingRemovesTheSelection() {
        OneForm one;
        TForm* form = one.form;
        auto* list = new TListBox(*form);
        list->SetBounds(0, 0, 200, 200);
        list->SetItemHeight(20);
        list->SetTabOrder(0);
        form->Show();
        QCOMPARE(list->ItemIndex(), -1);
        // Given out of alphabetical order, so that a list that sorts its rows would fail.
        for (const char* row : {"zulu", "alpha", "mike"})
            list->Items().Add(row);
        QCOMPARE(test::rows(list), (std::vector<std::string>{"zulu", "alpha", "mike"}));
        QCOMPARE(test::listWidget(list)->visualItemRect(test::listWidget(list)->item(1)).height(),
                 20);
        // Focus alone makes a current row, not a selection.
        qt::widget(list)->setFocus();
        QCOMPARE(list->ItemIndex(), -1);
        test::selectRow(list, 2);
        QCOMPARE(list->ItemIndex(), 2);
        // Row 2 is selected at this point. The row added next must not become selected in its
        // place: the index goes back to -1 and stays there.
        list->Items().Clear();
        list->Items().Add("one");
        QCOMPARE(list->ItemIndex(), -1);
        QCOMPARE(list->Items().Count(), 1);
    }

    void mainFormCloseEndsTheApplicationOtherFormsOnlyHide() {
        TApplication application(TFileName("rivure"));
        TForm* main = nullptr;
        TForm* other = nullptr;
        // The first form created becomes the main one, so the order of these two calls decides
        // which close ends the application.
        application.CreateForm(main);
        application.CreateForm(other);
        QCOMPARE(application.MainForm(), main);
        main->Show();
        other->Show();
        // The other form is closed first, while the application can still be seen to go on;
        // closing the main form sets Terminated.
        qt::widget(other)->close();
        QVERIFY(!other->Visible());
        QVERIFY(!application.Terminated());
        qt::widget(main)->close();
        QVERIFY(application.Terminated());
        // Comes after the main form is closed, when nothing is left that could end a loop; a Run
        // that ignored Terminated would hang the case here.
        application.Run(); // returns at once
    }

    // The notation is pairs of a description and its masks, all parted by bars. Qt wants the masks
    // in brackets after the description, parted by spaces, so *.bmp;*.ico becomes (*.bmp *.ico),
    // while masks the description already shows appear once. A description without masks gives no
    // entry.
    void filterNotationBecomesTheDialogsNameFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("text files") << "Text files (*.txt)|*.txt|All files (*.*)|*.*"
                                    << QStringList{"Text files (*.txt)", "All files (*.*)"};
        QTest::newRow("equipment") << "Eqp files (*.eqp)|*.eqp|All files (*.*)|*.*"
                                   << QStringList{"Eqp files (*.eqp)", "All files (*.*)"};
        QTest::newRow("several masks")
            << "Pictures|*.bmp;*.ico" << QStringList{"Pictures (*.bmp *.ico)"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("description without mask") << "Odd" << QStringList{};
    }
    void filterNotationBecomesTheDialogsNameFilters() {
        QFETCH(QString, filter);
        QFETCH(QStringList, filters);
        QStringList result;
        for (const std::string& entry : dialogNameFilters(filter.toStdString()))
            result << QString::fromStdString(entry);
        QCOMPARE(result, filters);
    }

    void saveDialogAddsTheDefaultExtensionAndAsksNothingBeforeReplacing() {
        OneForm one;
        TForm* form = one.form;
        auto* dialog = new TSaveDialog(*form);
        dialog->SetDefaultExt("TXT");
        dialog->SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
        dialog->SetTitle("Save it");
        QTemporaryDir dir;
        const QString existing = dir.filePath("old.TXT");
        QFile file(existing);
        // The file has to be on the disk, or the second Execute below would have nothing to
        // replace and the missing question would prove nothing.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        ModalAnswers answers;
        answers.expectFileDialog(dir.filePath("new"), [](QFileDialog* shown) {
            QCOMPARE(shown->windowTitle(), QString("Save it"));
            QCOMPARE(shown->acceptMode(), QFileDialog::AcceptSave);
            QVERIFY(shown->testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(shown->nameFilters(), (QStringList{"Text files (*.txt)", "All files (*.*)"}));
        });
        QVERIFY(dialog->Execute());
        // The extension is added as it was set, in capitals: new becomes new.TXT.
        QCOMPARE(QString::fromStdString(dialog->FileName().Bytes()), dir.filePath("new.TXT"));

        answers.expectFileDialog(existing);
        QVERIFY(dialog->Execute());
        // A name that already has an extension is left alone: old.TXT does not become old.TXT.TXT.
        QCOMPARE(QString::fromStdString(dialog->FileName().Bytes()), existing);

        answers.expectFileDialogCancelled();
        QVERIFY(!dialog->Execute());
        // A cancelled dialog keeps the name of the last accepted one.
        QCOMPARE(QString::fromStdString(dialog->FileName().Bytes()), existing);
        // A question about replacing old.TXT would have been a modal window nobody expected, and
        // counted here.
        QCOMPARE(answers.unexpected(), 0);
    }

    void fileDialogsOpenInTheInitialDirectory() {
        OneForm one;
        TForm* form = one.form;
        QTemporaryDir dir;
        // Created so that the bare name typed into the open dialog is that of a file that exists.
        QFile file(dir.filePath("EQUIP.DAT"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto* open = new TOpenDialog(*form);
        // encodeName turns the path into the bytes the file system uses.
        open->SetInitialDir(TFileName(QFile::encodeName(dir.path()).toStdString()));
        QCOMPARE(QString::fromStdString(open->InitialDir().Bytes()), dir.path());
        auto* save = new TSaveDialog(*form);
        save->SetInitialDir(open->InitialDir());
        save->SetDefaultExt("TXT");

        ModalAnswers answers;
        // A bare name is taken from the directory the dialog shows.
        answers.expectFileDialog("EQUIP.DAT", [&](QFileDialog* shown) {
            // Both sides are made absolute by QDir, so a difference in how the path is written
            // does not count.
            QCOMPARE(shown->directory().absolutePath(), QDir(dir.path()).absolutePath());
        });
        QVERIFY(open->Execute());
        QCOMPARE(QString::fromStdString(open->FileName().Bytes()), dir.filePath("EQUIP.DAT"));
        answers.expectFileDialog("list", [&](QFileDialog* shown) {
            QCOMPARE(shown->directory().absolutePath(), QDir(dir.path()).absolutePath());
        });
        QVERIFY(save->Execute());
        // Two rules meet here: the bare name is taken from the initial directory and then gets the
        // default extension.
        QCOMPARE(QString::fromStdString(save->FileName().Bytes()), dir.filePath("list.TXT"));
        QCOMPARE(answers.unexpected(), 0);
    }
};

int main(int argc, char** argv) {
    // Lives through the whole run, beside the applications that cases make for themselves; cases
    // that make none, such as those on titles and placement, run with this one.
    rivure::TApplication toolkit(TFileName("toolkit_test"));
    ToolkitTest test;
    // The result of qExec becomes the exit status: zero when all cases have passed.
    return QTest::qExec(&test, argc, argv);
}

#include "toolkit_test.moc"
