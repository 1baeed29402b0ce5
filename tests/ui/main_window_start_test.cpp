// The main window's start in each state of the installation, driven as a
// user drives it: what it shows of a whole one, a missing or unreadable game
// executable or equipment file, and the fatal file errors that end it.

#include "editor_fixture.h"
#include "platform/code_page_1252.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace rivure;
using namespace rivure::test;

namespace {

// Records every time the main window is shown.
class ShowRecorder : public QObject {
  public:
    // A filter on the application object sees the events of every object in it, so the main window
    // is noticed without a pointer to it. qApp must exist before a recorder is made.
    ShowRecorder() { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }
    int mainWindowShows = 0;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        // The window is known by its title and by being a top-level widget, so Show events of the
        // controls inside it don't count.
        if (event->type() == QEvent::Show && widget && widget->isWindow() &&
            widget->windowTitle() == "DRAV Edit")
            ++mainWindowShows;
        // False passes the event on, so recording doesn't change how the editor runs.
        return false;
    }
};

// The editor run as its program runs it on game, the modal windows answered
// as answers expects and then by one message box that ends it: a Fatal File
// Error with text, status 0, the main window never shown.
void expectFatalFileError(const Installation& game, ModalAnswers& answers, const QString& text) {
    // The recorder is in place before RunEditor, and it counts shows rather than looking at the
    // end state, so a window shown briefly and closed again is caught too.
    ShowRecorder shows;
    ShownBox box;
    // Queued behind whatever the caller has already expected, such as a cancelled file dialog, so
    // the fatal box must be the last window.
    answers.expectMessageBox(&box);
    TApplication application(TFileName("/game/RIVURE/rivure"));
    // A failed QCOMPARE returns from this helper only, not from the test that called it; the tests
    // therefore call it as their last step.
    QCOMPARE(RunEditor(application, game.ownPath()), 0);
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(box.title, QString("Fatal File Error"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(application.Terminated());
    QCOMPARE(shows.mainWindowShows, 0);
}

} // namespace

// Each test builds its own installation in a temporary directory, queues the answers for the modal
// windows, and only then starts the editor, because a modal window holds up the start until it is
// answered. The installation is declared before the editor, so the directory outlives it. Slots
// ending in _data supply the rows for the slot of the same name.
class MainWindowStartTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { rivure::test::quietOffscreenPlatform(); }
    void completeInstallationOpensOnGermanInfantry() {
        StartedEditor started;
        // The names refer to the members of started; nothing is copied.
        auto& [game, answers, editor] = started;
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(form.CountryRG->ItemIndex(), 4);
        QCOMPARE(form.ClassRG->ItemIndex(), 0);
        // Germany's infantry list holds units 1 and 6, and the available list shows the units of
        // class 0 in catalogue order.
        QCOMPARE(rows(form.CurrentLB), names({1, 6}));
        QCOMPARE(rows(form.AvailLB), availableRows(0));
        // The six units of smallLists use six of 451 slots: 451 - 6 = 445.
        QCOMPARE(caption(form.SlotsLbl), QString("445"));
        QVERIFY(form.AddBtn->Enabled());
        QCOMPARE(caption(form.CountryLbl), QString("German"));
        QCOMPARE(caption(form.ClassLbl), QString("Infantry"));
        QVERIFY(editor.frame.HelpForm != nullptr);
        // The help window exists from the start but stays hidden until it is asked for.
        QVERIFY(!editor.frame.HelpForm->Visible());
    }

    void namesAreShownDecodedFromCodePage1252() {
        Installation game;
        game.write();
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        // Row 1 is unit 6, whose name holds the byte 0xE4 in the equipment file; the list holds it
        // as UTF-8.
        QCOMPARE(editor.form().CurrentLB->Items().Strings(1), std::string("J\u00E4ger"));
        click(editor.form().ClassRG, 3);
        // Class 3 has a single unit. The 8 in brackets is its number in the catalogue, counted
        // from 1.
        QCOMPARE(rows(editor.form().AvailLB), (std::vector<std::string>{"\u20ACuro Gun (8)"}));
    }

    // Bytes 0x80 to 0x9F are where code page 1252 departs from Latin-1, so most rows lie there.
    // The unassigned ones keep their value as the code point, 0x81 becoming U+0081; from 0xA0 up
    // the two agree.
    void codePage1252BytesAreDecoded_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Bf 109") << "Bf 109";
        QTest::newRow("euro") << QByteArray("\x80") << QString(QChar(0x20AC));
        QTest::newRow("quotes") << QByteArray("\x93x\x94") << QString("\u201Cx\u201D");
        QTest::newRow("S caron") << QByteArray("\x8A") << QString(QChar(0x0160));
        QTest::newRow("Y diaeresis") << QByteArray("\x9F") << QString(QChar(0x0178));
        QTest::newRow("unassigned 0x81") << QByteArray("\x81") << QString(QChar(0x0081));
        QTest::newRow("unassigned 0x9D") << QByteArray("\x9D") << QString(QChar(0x009D));
        QTest::newRow("no-break space") << QByteArray("\xA0") << QString(QChar(0x00A0));
        QTest::newRow("a umlaut, y diaeresis") << QByteArray("\xE4\xFF") << QString("\u00E4\u00FF");
    }
    void codePage1252BytesAreDecoded() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ansiToUtf8(bytes.toStdString())), text);
    }

    void withoutTheGameExecutableTheListsStayEmptyAndNothingIsAsked() {
        Installation game;
        // Only the equipment file is written. The catalogue can be read, yet the available list
        // stays empty too.
        Installation::put(game.equipment(), demo::equipmentBytes(smallCatalogue()));
        ModalAnswers answers;
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        TForm1& form = editor.form();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(form.AvailLB->Items().Count(), 0);
        QCOMPARE(form.CurrentLB->Items().Count(), 0);
        QCOMPARE(caption(form.SlotsLbl), QString("0"));
        // Add is enabled although 0 slots are shown, so the clicks that follow do reach its
        // handler and must change nothing.
        QVERIFY(form.AddBtn->Enabled());
        click(form.AddBtn);
        click(form.RemoveBtn);
        QCOMPARE(caption(form.SlotsLbl), QString("0"));
        QCOMPARE(editor.state().Purchases.UsedSlots, 0);
        click(form.ClassRG, 1);
        click(form.CountryRG, 7);
        QCOMPARE(form.AvailLB->Items().Count(), 0);
        QCOMPARE(form.CurrentLB->Items().Count(), 0);
        // The labels follow the radio groups even with nothing loaded.
        QCOMPARE(caption(form.CountryLbl), QString("Soviet"));
        QCOMPARE(answers.unexpected(), 0);
    }

    void missingEquipmentFileCancelledEndsBeforeAnyWindowIsShown() {
        Installation game;
        Installation::put(game.exe(), demo::executableBytes(demo::rawListOf(smallLists())));
        ModalAnswers answers;
        // The callback looks at the dialog while it is open; cancelling it leads to the fatal box.
        answers.expectFileDialogCancelled([](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Open Equipment File"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->nameFilters(), (QStringList{"Eqp files (*.eqp)", "All files (*.*)"}));
        });
        expectFatalFileError(game, answers, "Could not open the Equipment file       closing now");
    }

    void missingEquipmentFileChosenInTheDialogIsUsed() {
        Installation game;
        Installation::put(game.exe(), demo::executableBytes(demo::rawListOf(smallLists())));
        // The copy lies outside Dat and under another name, so it can only be found through the
        // dialog.
        const std::filesystem::path elsewhere = game.game() / "copy.eqp";
        demo::writeBytes(elsewhere, demo::equipmentBytes(smallCatalogue()));
        ModalAnswers answers;
        answers.expectFileDialog(QString::fromStdString(elsewhere.string()));
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        QVERIFY(answers.allAnswered());
        QCOMPARE(answers.unexpected(), 0);
        // The state keeps the chosen path, not the one first looked for.
        QCOMPARE(editor.state().Paths.EquipmentPath, elsewhere.string());
        QCOMPARE(rows(editor.form().CurrentLB), names({1, 6}));
        QCOMPARE(rows(editor.form().AvailLB), availableRows(0));
    }

    // The open dialog starts where the equipment file was looked for, when
    // that directory exists in any letter case, else in the program's own.
    void openDialogStartsInTheGamesDatDirectoryElseTheProgramsOwn_data() {
        QTest::addColumn<QString>("datDir");
        QTest::addColumn<bool>("startsThere");
        QTest::newRow("Dat without the file") << "Dat" << true;
#ifndef _WIN32
        // Left out on Windows, whose file names ignore letter case by default, so the row would
        // repeat the one before.
        QTest::newRow("DAT in other letters") << "DAT" << true;
#endif
        QTest::newRow("no Dat directory") << "" << false;
    }
    void openDialogStartsInTheGamesDatDirectoryElseTheProgramsOwn() {
        QFETCH(QString, datDir);
        QFETCH(bool, startsThere);
        Installation game;
        Installation::put(game.exe(), demo::executableBytes(demo::rawListOf(smallLists())));
        if (!datDir.isEmpty())
            std::filesystem::create_directories(game.game() / datDir.toStdString());
        // "DAT" expects the directory as it is spelled on disk, game/DAT; the empty row creates no
        // directory and expects game/RIVURE.
        const std::filesystem::path expected =
            startsThere ? game.game() / datDir.toStdString() : game.game() / "RIVURE";
        QString shownDir;
        ModalAnswers answers;
        // The directory is copied out while the dialog is open, since the dialog can't be asked
        // once start() has returned.
        answers.expectFileDialogCancelled(
            [&](QFileDialog* dialog) { shownDir = dialog->directory().absolutePath(); });
        answers.expectMessageBox();
        Editor editor(game.ownPath());
        // Cancelling brings the fatal box queued above, and start() then reports failure.
        QVERIFY(!editor.start());
        QVERIFY(answers.allAnswered());
        QCOMPARE(shownDir, QString::fromStdString(expected.string()));
    }

    // The save dialog starts in the program's own directory, then where the
    // last file of the run was written; a failed write changes nothing.

    void equipmentFileTooLargeShowsTheMessageAndEndsWithStatusZero() {
        Installation game;
        // The executable is a good one, so the 25001 bytes of equipment are the only thing that
        // can end the start.
        game.write(smallLists(), std::string(25001, 'x'));
        ModalAnswers answers;
        expectFatalFileError(game, answers,
                             "Equipment file is invalid, too large,     closing now");
    }

#ifndef _WIN32
    // An equipment file that is a device or a pipe is one that cannot be read:
    // never a catalogue of empty names, never a wait on the pipe.
    void equipmentFileThatIsADeviceOrAPipeIsTheFatalFileError_data() {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("a link to /dev/zero") << false;
        QTest::newRow("a named pipe") << true;
    }
    // Reading /dev/zero yields zero bytes without end, and a plain open of a pipe for reading
    // waits for a writer that never comes. Either would hang the test or fill the catalogue with
    // empty names. The file exists, so unlike a missing one it brings no file dialog, only the
    // box.
    void equipmentFileThatIsADeviceOrAPipeIsTheFatalFileError() {
        QFETCH(bool, pipe);
        Installation game;
        game.write();
        // write() has put a regular file there, and neither mkfifo nor create_symlink replaces an
        // existing name.
        std::filesystem::remove(game.equipment());
        if (pipe)
            QCOMPARE(::mkfifo(game.equipment().c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", game.equipment());
        ModalAnswers answers;
        expectFatalFileError(game, answers, "Could not open the Equipment file       closing now");
    }

    // A game executable that is a pipe is not loaded, as a missing one.
    void gameExecutableThatIsAPipeIsNotLoadedAndNothingIsAsked() {
        Installation game;
        game.write();
        std::filesystem::remove(game.exe());
        // Nobody writes to this pipe, so an editor that opened it in the plain way would wait here
        // for good.
        QCOMPARE(::mkfifo(game.exe().c_str(), 0644), 0);
        ModalAnswers answers;
        Editor editor(game.ownPath());
        QVERIFY(editor.startAndShow());
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(editor.form().CurrentLB->Items().Count(), 0);
        // No slot is used, as when the executable is missing, and no modal window appeared.
        QCOMPARE(editor.state().Purchases.UsedSlots, 0);
    }
#endif
};

// The toolkit object is made first and outlives the tests, which need a running application for
// their widgets and for qApp. The result of qExec becomes the exit status, so failures reach the
// caller.
int main(int argc, char** argv) {
    rivure::TApplication toolkit(TFileName("main_window_start_test"));
    MainWindowStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_start_test.moc"
