// The main window and the frame, driven as a user drives them: the typical
// edit end to end, the list file written or refused, the slot budget, the
// selection rules, the keyboard.

#include "dravfile/writer.h"
#include "editor_fixture.h"
#include "model/countries.h"

#include <QTest>

#include <cstdio>
#include <filesystem>
#include <map>

using namespace rivure;
using namespace rivure::test;

namespace {

// Write DRAV File clicked, name typed into its save dialog, and the message
// box that follows recorded in box.
void writeAnsweredByABox(StartedEditor& started, const QString& name, ShownBox& box) {
    // Both answers are queued before the click, because the click runs the two modal windows and
    // comes back only when they are closed. The order is the order of appearance: the save dialog,
    // then the box.
    started.answers.expectFileDialog(name);
    started.answers.expectMessageBox(&box);
    click(started.editor.form().WriteDRAVBtn);
    QVERIFY(started.answers.allAnswered());
    QCOMPARE(started.answers.unexpected(), 0);
}

// The file as the format describes it, built line by line.
std::string expectedFile(const Lists& lists) {
    // Every country and every class gets its line even when its list is empty; only the unit lines
    // depend on lists.
    std::vector<std::string> lines{std::string(CommentLine)};
    for (int c = 0; c < CountryCount; ++c) {
        // The blank line stands between countries, so there is none before the first country and
        // none before END.
        if (c > 0)
            lines.emplace_back();
        lines.emplace_back(CountryNames[c]);
        for (int k = 0; k < ClassCount; ++k) {
            lines.push_back("  " + std::string(ClassNames[k]) + " ");
            for (const std::int32_t unit : lists[c][k]) {
                char number[8];
                // Unit 4 becomes "004", and its whole line "     004 Truck". snprintf keeps within
                // the eight bytes, cutting off what doesn't fit.
                std::snprintf(number, sizeof number, "%03d", static_cast<int>(unit));
                // The name goes in as the catalogue's own bytes, not through shown(): the file
                // stays in code page 1252 while the window shows UTF-8.
                lines.push_back("     " + std::string(number) + " " + name(unit));
            }
        }
    }
    lines.emplace_back("END");
    std::string bytes;
    // The line end is written out as CR LF, after END too, so the expected bytes are the same on
    // each platform.
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Files of a directory with their bytes and modification times.
struct FileState {
    std::string bytes;
    // Catches a file that was rewritten with the same bytes.
    std::filesystem::file_time_type modified;
    bool operator==(const FileState&) const = default;
};
// Keyed by file name, so a file added or removed makes two snapshots differ as well as a changed
// one. It doesn't descend into subdirectories and reads each entry as a file, so dir should hold
// files only.
std::map<std::string, FileState> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, FileState> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = {demo::readBytes(entry.path()),
                                                   entry.last_write_time()};
    return files;
}

} // namespace

// Each test has its own installation and editor and works through clicks and key presses, then
// checks the rows, labels and program state. Expected values come from the fixture's lists: 451
// slots in all, with Germany's infantry selected at the start. Answers for modal windows must be
// queued before the click that opens them, and unexpected() must stay 0.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { rivure::test::quietOffscreenPlatform(); }
    void saveDialogStartsWhereTheLastFileWasWritten() {
        Installation game;
        game.write();
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        const std::filesystem::path out = game.game() / "my drav";
        std::filesystem::create_directories(out);
        ModalAnswers answers;
        QStringList shownDirs;
        // Notes where each dialog starts, in the order the dialogs open.
        auto record = [&](QFileDialog* dialog) { shownDirs << dialog->directory().absolutePath(); };
        answers.expectFileDialog(QString::fromStdString((out / "first.TXT").string()), record);
        // The directory doesn't exist, so this write fails, which is why a message box is queued
        // next.
        answers.expectFileDialog(
            QString::fromStdString((game.game() / "no such dir" / "x.TXT").string()), record);
        answers.expectMessageBox();
        answers.expectFileDialogCancelled(record);
        // The first click uses one answer, the second the dialog and the box, and the third the
        // cancelled dialog, which is there only to show where it starts.
        click(editor.form().WriteDRAVBtn);
        click(editor.form().WriteDRAVBtn);
        click(editor.form().WriteDRAVBtn);
        QVERIFY(answers.allAnswered());
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(std::filesystem::exists(out / "first.TXT"));
        const QString own = QString::fromStdString((game.game() / "RIVURE").string());
        const QString written = QString::fromStdString(out.string());
        // The first dialog starts in the program's own directory. The successful write moves the
        // start to "my drav", and the failed one leaves it there.
        QCOMPARE(shownDirs, (QStringList{own, written, written}));
    }

    void typicalEditEndsInTheFileByteForByte() {
        StartedEditor started;
        auto& [game, answers, editor] = started;
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();

        click(form.CountryRG, 7);
        QCOMPARE(caption(form.CountryLbl), QString("Soviet"));
        click(form.ClassRG, 11);
        QCOMPARE(caption(form.ClassLbl), QString("Transport"));
        QCOMPARE(rows(form.CurrentLB), names({4}));
        QCOMPARE(rows(form.AvailLB), (std::vector<std::string>{"Truck (4)", "Opel Blitz (5)"}));
        // Row 1 of the available list is Opel Blitz, unit 5, which is appended after unit 4.
        selectRow(form.AvailLB, 1);
        click(form.AddBtn);
        QCOMPARE(caption(form.SlotsLbl), QString("444"));
        QCOMPARE(rows(form.CurrentLB), names({4, 5}));
        // Adding keeps the selection in the available list, so another click would add the same
        // unit.
        QCOMPARE(form.AvailLB->ItemIndex(), 1);

        // Typed without an extension; the dialog's default suffix turns it into HTRACK.TXT, the
        // name read back below.
        const QString chosen = QString::fromStdString((game.game() / "RIVURE" / "HTRACK").string());
        answers.expectFileDialog(chosen, [](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Save an ASCII DRAV file"));
            QCOMPARE(dialog->defaultSuffix(), QString("TXT"));
            QCOMPARE(dialog->nameFilters(), (QStringList{"Text files (*.txt)", "All files (*.*)"}));
        });
        click(form.WriteDRAVBtn);
        QVERIFY(answers.allAnswered());
        Lists expected = smallLists();
        // The expected lists are the starting ones with only the edited list changed, so the
        // comparison also shows that the other lists were left alone.
        expected[7][11] = {4, 5};
        const std::filesystem::path file = game.game() / "RIVURE" / "HTRACK.TXT";
        QCOMPARE(demo::readBytes(file), expectedFile(expected));
        // These searches use literal text, while expectedFile takes its names from the same tables
        // as the rest of the program; a wrong name in a table would show up here.
        QVERIFY(demo::readBytes(file).find("Soviet Union\r\n  Infantry \r\n") != std::string::npos);
        QVERIFY(
            demo::readBytes(file).find("  Transport \r\n     004 Truck\r\n     005 Opel Blitz\r\n"
                                       "\r\nUnited States\r\n") != std::string::npos);
        // The file keeps the single byte 0xE4 that the window shows decoded.
        QVERIFY(demo::readBytes(file).find("     006 J\xE4ger\r\n") != std::string::npos);

        // Writing again replaces the file without a question.
        click(form.RemoveBtn); // no row selected: nothing changes
        // No message box is queued, so a question about overwriting would be counted as
        // unexpected.
        answers.expectFileDialog(QString::fromStdString(file.string()));
        click(form.WriteDRAVBtn);
        QVERIFY(answers.allAnswered());
        QCOMPARE(demo::readBytes(file), expectedFile(expected));
        QCOMPARE(answers.unexpected(), 0);
    }

    void cancelledWriteTouchesNoFile() {
        StartedEditor started;
        auto& [game, answers, editor] = started;
        QVERIFY(editor.startAndShow());
        // Taken after the start, so it covers just the click and the cancelled dialog.
        const auto before = snapshot(game.game() / "RIVURE");
        answers.expectFileDialogCancelled();
        click(editor.form().WriteDRAVBtn);
        QVERIFY(answers.allAnswered());
        QVERIFY(snapshot(game.game() / "RIVURE") == before);
        QCOMPARE(answers.unexpected(), 0);
    }

    void fileThatCannotBeCreatedIsReportedWithItsNameAndReason() {
        StartedEditor started;
        auto& [game, answers, editor] = started;
        QVERIFY(editor.startAndShow());
        const std::filesystem::path target = game.game() / "no such dir" / "out.TXT";
        // Noted before the write, to show that a failure leaves the purchases as they were.
        const int used = editor.state().Purchases.UsedSlots;
        ShownBox box;
        writeAnsweredByABox(started, QString::fromStdString(target.string()), box);
        QVERIFY2(box.text.contains(QString::fromStdString(target.string())), qPrintable(box.text));
        // The system's own wording for a missing path, here the missing directory.
        QVERIFY2(box.text.contains("No such file or directory"), qPrintable(box.text));
        QVERIFY(!std::filesystem::exists(target));
        QCOMPARE(editor.state().Purchases.UsedSlots, used);
        QCOMPARE(caption(editor.form().SlotsLbl), QString("445"));
    }

    void writeOverAGameFileIsRefused() {
        StartedEditor started;
        auto& [game, answers, editor] = started;
        QVERIFY(editor.startAndShow());
        const std::filesystem::path exe = game.game() / "Exe" / "Panzer.exe";
        const std::string before = demo::readBytes(exe);
        // Upper case on purpose: where letter case matters, game/EXE/PANZER.EXE names no existing
        // file, yet it must still be refused as the game's Exe/Panzer.exe.
        const QString typed = QString::fromStdString((game.game() / "EXE" / "PANZER.EXE").string());
        ShownBox box;
        writeAnsweredByABox(started, typed, box);
        // One sentence: what happened, what to do, the name given once.
        QCOMPARE(box.text, typed + " is one of the game's files, so nothing was written; click "
                                   "Write DRAV File again and choose another name.");
        QCOMPARE(box.title, QString("Write DRAV File"));
        QCOMPARE(demo::readBytes(exe), before);
    }

    void addUntilNoSlotIsFreeThenRemoveEnablesAddAgain() {
        Installation game;
        game.write(nearlyFullLists(), demo::equipmentBytes(smallCatalogue()));
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();
        // Nine full lists of 48 make 432; with 16 and 1 more that is 449 units, which leaves 451 -
        // 449 = 2.
        QCOMPARE(caption(form.SlotsLbl), QString("2"));

        // A full class list refuses while slots are free; nothing changes.
        click(form.CountryRG, 0);
        click(form.ClassRG, 8);
        QCOMPARE(form.CurrentLB->Items().Count(), 48);
        // A refill would clear this selection, so finding row 3 still selected below shows that
        // the refused Add didn't touch the list.
        selectRow(form.CurrentLB, 3);
        selectRow(form.AvailLB, 0);
        click(form.AddBtn);
        QCOMPARE(caption(form.SlotsLbl), QString("2"));
        QCOMPARE(form.CurrentLB->Items().Count(), 48);
        QCOMPARE(form.CurrentLB->ItemIndex(), 3);

        // The kept selection adds the same unit again and again.
        click(form.CountryRG, 9);
        // Yugoslavia has 16 fighters, far below the 48 of a full list, so here only the free slots
        // limit Add.
        QCOMPARE(form.CurrentLB->Items().Count(), 16);
        QCOMPARE(form.AvailLB->ItemIndex(), 0);
        click(form.AddBtn);
        QCOMPARE(caption(form.SlotsLbl), QString("1"));
        QVERIFY(form.AddBtn->Enabled());
        click(form.AddBtn);
        QCOMPARE(caption(form.SlotsLbl), QString("0"));
        // The last free slot is gone: 16 + 2 = 18 units in the list, and Add turns itself off. The
        // click further down meets a disabled button and does nothing.
        QVERIFY(!form.AddBtn->Enabled());
        QCOMPARE(rows(form.CurrentLB), names(std::vector<std::int32_t>(18, 7)));
        click(form.AddBtn);
        QCOMPARE(form.CurrentLB->Items().Count(), 18);

        selectRow(form.CurrentLB, 0);
        click(form.RemoveBtn);
        QCOMPARE(caption(form.SlotsLbl), QString("1"));
        // One removal frees one slot, which is enough to enable Add again.
        QVERIFY(form.AddBtn->Enabled());
        QCOMPARE(form.CurrentLB->Items().Count(), 17);
        QCOMPARE(form.CurrentLB->ItemIndex(), -1);
        click(form.RemoveBtn); // the refill removed the selection
        QCOMPARE(form.CurrentLB->Items().Count(), 17);
        // These two buttons are disabled in this window, so they are also missing from the Tab
        // order that the keyboard test expects.
        QVERIFY(!form.ReadDRAVBtn->Enabled());
        QVERIFY(!form.GetDRAVBtn->Enabled());
    }

    // The whole window by keyboard: Tab and Shift+Tab through both groups
    // (at their checked buttons), both lists and the enabled buttons; the
    // arrow keys select within a group and run its handler; Return presses
    // the focused button.
    void theKeyboardReachesEveryControlAndRunsTheHandlers() {
        Installation game;
        game.write();
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();
        // Without an active window there is no focus widget, and the comparisons of focus below
        // would fail.
        QVERIFY(QTest::qWaitForWindowActive(qt::widget(form)));
        auto focus = [] { return QApplication::focusWidget(); };
        // A radio group is a single Tab stop, at its checked button: class 0 and country 4 at the
        // start. Eight stops make the full round.
        const std::vector<QWidget*> order{
            qt::radioButton(form.ClassRG, 0), qt::radioButton(form.CountryRG, 4),
            qt::widget(form.AvailLB),         qt::widget(form.CurrentLB),
            qt::widget(form.AddBtn),          qt::widget(form.RemoveBtn),
            qt::widget(form.WriteDRAVBtn),    qt::widget(form.HelpBtn)};
        click(form.ClassRG, 0); // the checked button: the focus, no event
        QCOMPARE(focus(), order[0]);
        for (std::size_t i = 1; i <= order.size(); ++i) {
            press(Qt::Key_Tab);
            // i runs from 1 to 8, and 8 % 8 = 0 checks that Tab from the last stop wraps to the
            // first.
            QCOMPARE(focus(), order[i % order.size()]);
        }
        // The test comes before the decrement, so the body sees 7 down to 0. Going back from stop
        // 0 lands on 7 first, and the round ends at stop 0 again.
        for (std::size_t i = order.size(); i-- > 0;) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(focus(), order[i]);
        }

        // Country: Down from Germany is France; Up from Norway wraps to Greece.
        press(Qt::Key_Tab);
        QCOMPARE(focus(), order[1]);
        press(Qt::Key_Down);
        QCOMPARE(form.CountryRG->ItemIndex(), 5);
        QCOMPARE(caption(form.CountryLbl), QString::fromLatin1(CountryAdjectives[5].data()));
        // Left steps back just as Up does: five presses lead from 5 to 0.
        for (int i = 0; i < 5; ++i)
            press(Qt::Key_Left);
        QCOMPARE(form.CountryRG->ItemIndex(), 0);
        press(Qt::Key_Up);
        QCOMPARE(form.CountryRG->ItemIndex(), CountryCount - 1);
        // The focus moves along with the checked button, so the group's Tab stop is now its last
        // button.
        QCOMPARE(focus(), qt::radioButton(form.CountryRG, CountryCount - 1));
        QCOMPARE(caption(form.CountryLbl), QString::fromLatin1(CountryAdjectives[13].data()));
        press(Qt::Key_Right); // wraps to Norway, whose Recon list holds a unit
        QCOMPARE(form.CountryRG->ItemIndex(), 0);

        // Class: Right from Infantry is Tank, Down from Anti-Tank Artillery,
        // Down from Transport wraps to Infantry; each refills the lists.
        press(Qt::Key_Tab, Qt::ShiftModifier);
        // The class group still stands at Infantry, since the keys so far changed only the
        // country.
        QCOMPARE(focus(), qt::radioButton(form.ClassRG, 0));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(form.ClassRG->ItemIndex(), 2);
        // Two steps lead from class 0 to class 2, where Norway, selected above, has its one unit,
        // 9.
        QCOMPARE(rows(form.CurrentLB), names({9}));
        QCOMPARE(rows(form.AvailLB), availableRows(2));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(form.ClassRG->ItemIndex(), 4);
        QCOMPARE(rows(form.AvailLB), availableRows(4));
        // Starting at 4, ClassCount - 4 presses go one past the last class, and that last step
        // wraps to 0.
        for (int i = 4; i < ClassCount; ++i)
            press(Qt::Key_Down);
        QCOMPARE(form.ClassRG->ItemIndex(), 0);
        QCOMPARE(rows(form.AvailLB), availableRows(0));

        // Return on Add adds the selected unit to Norway's infantry; keypad
        // Enter on Remove removes it again.
        selectRow(form.AvailLB, 1);
        qt::widget(form.AddBtn)->setFocus();
        press(Qt::Key_Return);
        // Row 1 of the infantry is unit 2. The six units at the start become seven, and Norway's
        // infantry, empty before, holds just this one.
        QCOMPARE(editor.state().Purchases.UsedSlots, 7);
        QCOMPARE(rows(form.CurrentLB), names({2}));
        selectRow(form.CurrentLB, 0);
        qt::widget(form.RemoveBtn)->setFocus();
        // Qt gives keypad Enter a key code of its own, apart from Return, so it is tried
        // separately.
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(editor.state().Purchases.UsedSlots, 6);
        QCOMPARE(rows(form.CurrentLB), names({}));
        qt::widget(form.HelpBtn)->setFocus();
        press(Qt::Key_Return);
        QVERIFY(editor.frame.HelpForm->Visible());
    }

    void selectionRulesAfterRefills() {
        Installation game;
        game.write();
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();

        // Clicking the selected button again refills nothing.
        selectRow(form.CurrentLB, 1);
        selectRow(form.AvailLB, 2);
        // Class 0 and country 4 are already checked, so no change is reported and both selections
        // survive.
        click(form.ClassRG, 0);
        click(form.CountryRG, 4);
        QCOMPARE(form.CurrentLB->ItemIndex(), 1);
        QCOMPARE(form.AvailLB->ItemIndex(), 2);

        // A country change refills only the current list.
        click(form.CountryRG, 0);
        QCOMPARE(caption(form.CountryLbl), QString("Norwegian"));
        QCOMPARE(form.CurrentLB->Items().Count(), 0);
        // The available list depends on the class alone, so its selection survives a change of
        // country.
        QCOMPARE(form.AvailLB->ItemIndex(), 2);
        click(form.CountryRG, 1);
        QCOMPARE(caption(form.CountryLbl), QString("British"));
        QCOMPARE(rows(form.CurrentLB), names({1}));

        // A class change refills both and clears both selections.
        selectRow(form.CurrentLB, 0);
        // Both lists depend on the class, so both are filled anew and lose their selections.
        click(form.ClassRG, 1);
        QCOMPARE(caption(form.ClassLbl), QString("Tank"));
        QCOMPARE(form.CurrentLB->ItemIndex(), -1);
        QCOMPARE(form.AvailLB->ItemIndex(), -1);
        QCOMPARE(rows(form.AvailLB), availableRows(1));
        // The slot count stays at 445 because Add without a selected row buys nothing.
        click(form.AddBtn); // nothing selected
        QCOMPARE(caption(form.SlotsLbl), QString("445"));

        // Removing the only unit leaves the list without rows.
        click(form.CountryRG, 3);
        // The class is still Tank from the step above, and Poland's only unit is a tank.
        QCOMPARE(rows(form.CurrentLB), names({3}));
        selectRow(form.CurrentLB, 0);
        click(form.RemoveBtn);
        QCOMPARE(form.CurrentLB->Items().Count(), 0);
        // Six units less one leaves five, so 451 - 5 = 446 slots are free.
        QCOMPARE(caption(form.SlotsLbl), QString("446"));
    }

    void editingSessionLeavesTheGameFilesAlone() {
        Installation game;
        game.write();
        // Taken before the editor is made, so a write to the game's files during its start would
        // be noticed too.
        const auto exeBefore = snapshot(game.game() / "Exe");
        const auto datBefore = snapshot(game.game() / "Dat");
        ModalAnswers answers;
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();
        selectRow(form.AvailLB, 1);
        click(form.AddBtn);
        selectRow(form.CurrentLB, 0);
        click(form.RemoveBtn);
        // Unit 2 is added to {1, 6}, giving {1, 6, 2}; removing row 0 leaves {6, 2}.
        QCOMPARE(rows(form.CurrentLB), names({6, 2}));
        answers.expectFileDialog(
            QString::fromStdString((game.game() / "RIVURE" / "session").string()));
        click(form.WriteDRAVBtn);
        QVERIFY(answers.allAnswered());
        QVERIFY(std::filesystem::exists(game.game() / "RIVURE" / "session.TXT"));
        // Closing the main window ends the application. The snapshots are compared only after
        // that, so anything written on the way out counts as well.
        form.Close();
        QVERIFY(editor.application.Terminated());
        QVERIFY(snapshot(game.game() / "Exe") == exeBefore);
        QVERIFY(snapshot(game.game() / "Dat") == datBefore);
        QCOMPARE(answers.unexpected(), 0);
    }
};

// The toolkit has to exist before the first test makes a window, and it lives until qExec has run
// them all.
int main(int argc, char** argv) {
    rivure::TApplication toolkit(TFileName("main_window_test"));
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
