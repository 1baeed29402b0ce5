// The windows as defined: every control's place, size, text, font, colour,
// enabled state and tab order; the radio groups' layout; captions that fit
// in the substitute font; the help window beside the main window.

#include "editor_fixture.h"
#include "model/countries.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <map>

using namespace rivure;
using namespace rivure::test;

namespace {

// Brace-builds a QRect from left, top, width and height, so one comparison covers place and size.
// QRect's last row is top + height - 1: AddBtn at 216, 25 high, covers rows 216 to 240, and
// controls that merely touch do not count as intersecting.
QRect rect(const TControl* control) {
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

// Every control of the main window with its name.
std::vector<std::pair<QString, TControl*>> controls(TForm1& f) {
    // The pointers are borrowed from the form and are good only while it lives. A control missing
    // from this list is skipped silently by the font, overlap and tab order tests, so a new
    // control on the main window has to be added here too.
    return {{"Label1", f.Label1},
            {"Label2", f.Label2},
            {"Label3", f.Label3},
            {"SlotsLbl", f.SlotsLbl},
            {"CountryLbl", f.CountryLbl},
            {"ClassLbl", f.ClassLbl},
            {"ClassRG", f.ClassRG},
            {"CountryRG", f.CountryRG},
            {"AvailLB", f.AvailLB},
            {"CurrentLB", f.CurrentLB},
            {"AddBtn", f.AddBtn},
            {"RemoveBtn", f.RemoveBtn},
            {"ReadDRAVBtn", f.ReadDRAVBtn},
            {"GetDRAVBtn", f.GetDRAVBtn},
            {"WriteDRAVBtn", f.WriteDRAVBtn},
            {"HelpBtn", f.HelpBtn}};
}

// Candidates are tried in order of preference, whatever order the font database has. The match
// ignores case, but the candidate's own spelling is returned, and that is what the tests compare
// family names with. With none installed the result is an empty string.
QString firstInstalled(const QStringList& candidates) {
    const QStringList families = QFontDatabase::families();
    for (const QString& family : candidates)
        if (families.contains(family, Qt::CaseInsensitive))
            return family;
    return {};
}

// The result depends on the machine: with only FreeSans and Liberation Sans installed it is
// FreeSans, and the widgets' font family must then be exactly that.
QString expectedFamily() {
    return firstInstalled({"MS Sans Serif", "FreeSans", "Liberation Sans"});
}

// The help text's face: the design font, else a narrow face of the same height.
QString expectedMemoFamily() {
    return firstInstalled({"MS Sans Serif", "Liberation Sans Narrow", "Nimbus Sans Narrow"});
}

} // namespace

// Qt Test calls init and cleanup around each test function, and around each data row of the
// data-driven ones, so every run gets a freshly written game and a newly started editor. That is
// why tests may freely change selections, type into the help text or end the application.
class WindowDefinitionTest : public QObject {
    Q_OBJECT

  private:
    // Declared before editor_, so that even without cleanup the editor would be destroyed first,
    // while the installation whose path it was given still exists.
    std::unique_ptr<Installation> game_;
    std::unique_ptr<Editor> editor_;
    // Dereferences editor_, so it may be called only between init and cleanup, not from a _data
    // function.
    TForm1& form() { return *editor_->frame.Form1; }

  private slots:
    // Runs once, inside qExec and before the first init. Calling this from main ahead of qExec
    // would be too early, since the filter has to wrap the handler of the test run.
    void initTestCase() { rivure::test::quietOffscreenPlatform(); }
    void init() {
        game_ = std::make_unique<Installation>();
        // The files have to be written before the editor starts on their path in the next lines.
        game_->write();
        editor_ = std::make_unique<Editor>(game_->ownPath());
        QVERIFY(editor_->startAndShow());
    }
    void cleanup() {
        // Reverse order of init: the editor goes before the installation it was started on.
        editor_.reset();
        game_.reset();
    }

    void mainWindowProperties() {
        QWidget* window = qt::widget(form());
        QCOMPARE(window->windowTitle(), QString("DRAV Edit"));
        QCOMPARE(window->frameGeometry().size(), QSize(640, 480));
        const QRect screen = window->screen()->availableGeometry();
        QCOMPARE(window->frameGeometry().center().x(), screen.center().x());
        // One pixel of slack for integer rounding. In a screen area 775 high, starting at 0, a 480
        // high frame placed at (775 - 480) / 2 = 147 ends at row 626 and has its centre at 386,
        // while the area's centre is 387.
        QVERIFY(qAbs(window->frameGeometry().center().y() - screen.center().y()) <= 1);
        QCOMPARE(window->font().pixelSize(), 17);
        QCOMPARE(window->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    // Qt Test calls this before init, when no editor exists. The rows therefore name their control
    // by a string, which the test looks up in controls() once the form is there.
    void everyControlStandsWhereDefined_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ClassRG") << "ClassRG" << QRect(8, 8, 305, 105) << "Class" << true;
        QTest::newRow("CountryRG") << "CountryRG" << QRect(320, 8, 305, 105) << "Country" << true;
        // For the two list boxes only the bounds and the enabled state are compared. The text
        // column is not used, as their widgets are neither label, button nor group box.
        QTest::newRow("AvailLB") << "AvailLB" << QRect(16, 152, 217, 289) << "" << true;
        QTest::newRow("CurrentLB") << "CurrentLB" << QRect(416, 152, 193, 289) << "" << true;
        QTest::newRow("AddBtn") << "AddBtn" << QRect(280, 216, 75, 25) << "Add" << true;
        QTest::newRow("RemoveBtn") << "RemoveBtn" << QRect(280, 248, 75, 25) << "Remove" << true;
        QTest::newRow("ReadDRAVBtn")
            << "ReadDRAVBtn" << QRect(248, 312, 153, 25) << "Read DRAV File" << false;
        QTest::newRow("GetDRAVBtn")
            << "GetDRAVBtn" << QRect(248, 344, 153, 25) << "Get Current DRAV" << false;
        QTest::newRow("WriteDRAVBtn")
            << "WriteDRAVBtn" << QRect(248, 376, 153, 25) << "Write DRAV File" << true;
        QTest::newRow("HelpBtn") << "HelpBtn" << QRect(288, 416, 75, 25) << "Help" << true;
        // Labels size themselves to their text: only the corner is fixed.
        QTest::newRow("Label1") << "Label1" << QRect(56, 128, 0, 0) << "Available Units" << true;
        QTest::newRow("Label2") << "Label2" << QRect(496, 128, 0, 0) << "DRAV" << true;
        QTest::newRow("Label3") << "Label3" << QRect(264, 168, 0, 0) << "Slots Available:" << true;
        QTest::newRow("SlotsLbl") << "SlotsLbl" << QRect(312, 192, 0, 0) << "445" << true;
        // This caption and the class label's below belong to the start selection, country 4 and
        // class 0, which radioGroupsFillColumnsTopToBottom checks. Changing the start selection
        // means changing both tests.
        QTest::newRow("CountryLbl") << "CountryLbl" << QRect(280, 120, 0, 0) << "German" << true;
        QTest::newRow("ClassLbl") << "ClassLbl" << QRect(288, 144, 0, 0) << "Infantry" << true;
    }
    void everyControlStandsWhereDefined() {
        QFETCH(QString, control);
        QFETCH(QRect, bounds);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        TControl* found = nullptr;
        for (const auto& [name, c] : controls(form()))
            if (name == control)
                found = c;
        // Catches a name in the data table that controls() does not know, before the pointer is
        // used.
        QVERIFY(found);
        QCOMPARE(found->Enabled(), enabled);
        QWidget* widget = qt::widget(found);
        // Labels are handled first and return early, because the zero width and height in their
        // rows are placeholders. Their expected size is worked out from the font in use: the
        // advance width of the text and the height of one line.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(found->Left(), bounds.left());
            QCOMPARE(found->Top(), bounds.top());
            const QFontMetrics metrics(label->font());
            QCOMPARE(found->Width(), metrics.horizontalAdvance(text));
            QCOMPARE(found->Height(), metrics.height());
            return;
        }
        QCOMPARE(rect(found), bounds);
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            QCOMPARE(group->title(), text);
    }

    void fontsAndColours() {
        const QString family = expectedFamily();
        QVERIFY2(!family.isEmpty(), "no sans-serif face of the design's proportions installed");
        for (const auto& [name, control] : controls(form())) {
            // Group boxes use the smaller 13 pixel font, all other listed controls 17.
            const int pixels = qobject_cast<QGroupBox*>(qt::widget(control)) ? 13 : 17;
            QCOMPARE(qt::widget(control)->font().family(), family);
            QCOMPARE(qt::widget(control)->font().pixelSize(), pixels);
            const QColor colour =
                control == form().SlotsLbl ? QColor(0, 128, 0) : QColor(Qt::black);
            // A disabled widget's palette answers with its disabled colours, so the design colour
            // can be expected only of enabled controls. The greyed text is checked separately
            // below.
            if (control->Enabled())
                QCOMPARE(qt::widget(control)->palette().color(QPalette::WindowText), colour);
        }
        // Radio buttons are children of their group and not in controls(), so the loop above has
        // not seen them.
        for (int i = 0; i < ClassCount; ++i)
            QCOMPARE(qt::radioButton(form().ClassRG, i)->font().pixelSize(), 13);
        // A disabled button keeps the greyed text.
        const QPalette palette = qt::widget(form().ReadDRAVBtn)->palette();
        // Names both colour groups explicitly, so the comparison does not depend on the state the
        // button or window is in.
        QVERIFY(palette.color(QPalette::Disabled, QPalette::ButtonText) !=
                palette.color(QPalette::Active, QPalette::ButtonText));
    }

    void radioGroupsFillColumnsTopToBottom_data() {
        QTest::addColumn<bool>("classes");
        QTest::newRow("ClassRG") << true;
        QTest::newRow("CountryRG") << false;
    }
    void radioGroupsFillColumnsTopToBottom() {
        QFETCH(bool, classes);
        TRadioGroup* group = classes ? form().ClassRG : form().CountryRG;
        const int count = classes ? ClassCount : CountryCount;
        QCOMPARE(group->Columns(), 3);
        QCOMPARE(group->Items().Count(), count);
        QCOMPARE(group->ItemIndex(), classes ? 0 : 4);
        // Rounds up to whole rows for three columns. The 14 countries give (14 + 2) / 3 = 5 rows,
        // so index 13 lands in column 13 / 5 = 2 and row 13 % 5 = 3, both counted from 0.
        const int rows = (count + 2) / 3;
        QCOMPARE(rows, classes ? 4 : 5);
        for (int i = 0; i < count; ++i) {
            const std::string_view label = classes ? ClassLabels[i] : CountryLabels[i];
            QCOMPARE(group->Items().Strings(i), std::string(label));
            auto* button = qobject_cast<QRadioButton*>(qt::radioButton(group, i));
            QCOMPARE(button->text(), QString::fromLatin1(label.data(), label.size()));
            const QWidget* first = qt::radioButton(group, 0);
            // Filling downwards makes i % rows the button of the same row in the first column, and
            // (i / rows) * rows the head of its own column. With 5 rows, button 7 must be level
            // with button 2 and in line with button 5.
            const QWidget* top = qt::radioButton(group, i % rows);
            const QWidget* columnStart = qt::radioButton(group, (i / rows) * rows);
            // All cells are the same size and lie side by side without gaps, so a button's own
            // width and height serve as the step from one column or row to the next.
            QCOMPARE(button->x(), first->x() + (i / rows) * button->width());
            QCOMPARE(button->x(), columnStart->x());
            QCOMPARE(button->y(), top->y());
            QCOMPARE(button->y(), first->y() + (i % rows) * button->height());
            QVERIFY(qt::widget(group)->rect().contains(button->geometry()));
        }
        if (!classes) {
            QCOMPARE(qt::radioButton(group, 10)->y(),
                     qt::radioButton(group, 0)->y()); // Rumania heads column 3
            QCOMPARE(qt::radioButton(group, 13)->y(),
                     qt::radioButton(group, 3)->y()); // Greece last, row 4
        }
    }

    void everyCaptionFitsInsideItsControl() {
        // Buttons: the text and the style's margins inside the button.
        for (TButton* button : {form().AddBtn, form().RemoveBtn, form().ReadDRAVBtn,
                                form().GetDRAVBtn, form().WriteDRAVBtn, form().HelpBtn}) {
            QWidget* widget = qt::widget(button);
            const QFontMetrics metrics(widget->font());
            const int margin =
                widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
            const int frame =
                widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
            const QString text = QString::fromStdString(button->Caption());
            // The margin is taken from the running style and counted on both sides, so the result
            // depends on style and font as well as on the caption. A failure prints the caption
            // that does not fit.
            QVERIFY2(metrics.horizontalAdvance(text) + 2 * margin <= button->Width(),
                     qPrintable(text));
            QVERIFY2(metrics.height() + 2 * frame <= button->Height(), qPrintable(text));
        }
        // Radio items: indicator, spacing and text within the item's cell.
        for (TRadioGroup* group : {form().ClassRG, form().CountryRG}) {
            const QFontMetrics groupMetrics(qt::widget(group)->font());
            QVERIFY(groupMetrics.horizontalAdvance(QString::fromStdString(group->Caption())) + 8 <
                    group->Width());
            for (int i = 0; i < group->Items().Count(); ++i) {
                auto* button = qobject_cast<QRadioButton*>(qt::radioButton(group, i));
                const QFontMetrics metrics(button->font());
                const int indicator = button->style()->pixelMetric(
                    QStyle::PM_ExclusiveIndicatorWidth, nullptr, button);
                const int spacing = button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing,
                                                                 nullptr, button);
                // The button's width is also the distance between columns, so a text that fits
                // here cannot run into the next column.
                QVERIFY2(indicator + spacing + metrics.horizontalAdvance(button->text()) <=
                             button->width(),
                         qPrintable(button->text()));
                QVERIFY2(metrics.height() <= button->height(), qPrintable(button->text()));
            }
        }
    }

    // Labels grow with their text: whatever they show, no label reaches
    // into another control, and no control overlaps another.
    void noCaptionRunsIntoAnotherControl() {
        // Reads the bounds anew at each call, since labels change size with their captions.
        // Starting b at a + 1 compares each pair once: 120 pairs for 16 controls. A failed check
        // leaves only this lambda, so the loops below carry on with the next state.
        auto checkNoOverlap = [this](const QString& state) {
            const auto all = controls(form());
            for (std::size_t a = 0; a < all.size(); ++a)
                for (std::size_t b = a + 1; b < all.size(); ++b)
                    QVERIFY2(!rect(all[a].second).intersects(rect(all[b].second)),
                             qPrintable(state + ": " + all[a].first + " and " + all[b].first));
        };
        checkNoOverlap("start");
        for (int country = 0; country < CountryCount; ++country) {
            click(form().CountryRG, country);
            checkNoOverlap(QString::fromStdString(form().CountryLbl->Caption()));
        }
        // Goes downwards because class 0 is the one selected at the start: beginning with it would
        // click a button that is already checked and change nothing.
        for (int classIndex = ClassCount - 1; classIndex >= 0; --classIndex) {
            click(form().ClassRG, classIndex);
            checkNoOverlap(QString::fromStdString(form().ClassLbl->Caption()));
        }
        // Set directly on the label, to test the width of this text without bringing the editor
        // into a state that shows it.
        form().SlotsLbl->SetCaption("451");
        checkNoOverlap("451");
    }

    void listBoxesHaveRowsOfTwentyPixels() {
        for (TListBox* list : {form().AvailLB, form().CurrentLB}) {
            QListWidget* widget = listWidget(list);
            // Both lists must have rows at the start, otherwise item(0) below would be null.
            QVERIFY(widget->count() > 0);
            QCOMPARE(widget->visualItemRect(widget->item(0)).height(), 20);
            QCOMPARE(widget->selectionMode(), QAbstractItemView::SingleSelection);
            QVERIFY(!widget->isSortingEnabled());
        }
    }

    // The lists' rows look as the style paints item rows: the same pixels as
    // Qt's stock delegate at the same row height, with and without a selected
    // row, in an active and an inactive window.
    void listRowsArePaintedAsTheStylePaintsThem() {
        class StockRows final : public QStyledItemDelegate {
          public:
            using QStyledItemDelegate::QStyledItemDelegate;
            QSize sizeHint(const QStyleOptionViewItem& option,
                           const QModelIndex& index) const override {
                // Only the height is overridden, to the 20 pixels of the real rows. With the stock
                // height the rows would be placed differently and the pictures could not match
                // whatever the painting.
                return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
            }
        };
        QVERIFY(QTest::qWaitForWindowActive(qt::widget(form())));
        // Keeps the keyboard focus out of both lists, so that no focus mark on a row enters the
        // comparison.
        qt::widget(form().AddBtn)->setFocus();
        for (TListBox* list : {form().AvailLB, form().CurrentLB}) {
            QListWidget* widget = listWidget(list);
            // The view does not own its delegates, so swapping does not delete this one. It has to
            // be put back before stock goes out of scope at the end of each pass.
            QAbstractItemDelegate* ours = widget->itemDelegate();
            StockRows stock;
            // Grabs the same widget twice in the same state, with only the delegate changed, so
            // any differing pixel comes from the row painting. The list's own delegate is restored
            // before the check, because a failing QVERIFY2 returns at once.
            auto compare = [&](const char* state) {
                const QImage shown = widget->grab().toImage();
                widget->setItemDelegate(&stock);
                const QImage expected = widget->grab().toImage();
                widget->setItemDelegate(ours);
                QVERIFY2(shown == expected, state);
            };
            compare("no row selected");
            list->SetItemIndex(1);
            compare("a row selected");
            widget->window()->setWindowState(Qt::WindowMinimized);
            QApplication::setActiveWindow(nullptr);
            compare("a row selected, window inactive");
            // Undoes the selection and the minimizing before the next list is compared.
            list->SetItemIndex(-1);
            widget->window()->setWindowState(Qt::WindowNoState);
        }
    }

    void tabOrderFollowsTheDefinition() {
        const auto all = controls(form());
        // Focus inside a radio group sits on its buttons, so a widget also counts as the control's
        // when the control's widget is its ancestor. Widgets of no listed control give an empty
        // name and are passed over.
        auto owner = [&](QWidget* widget) -> QString {
            for (const auto& [name, control] : all)
                if (qt::widget(control) == widget || qt::widget(control)->isAncestorOf(widget))
                    return name;
            return {};
        };
        QStringList order;
        // The focus chain is a ring, so the starting point decides what comes first. Starting in
        // the middle of the class group would list ClassRG a second time at the end, after
        // HelpBtn.
        QWidget* start = qt::radioButton(form().ClassRG, 0);
        QWidget* widget = start;
        do {
            // The chain also holds widgets that Tab never stops at, such as labels. The focus
            // policy is tested rather than the enabled state, so the two buttons disabled at the
            // start still appear in the order.
            if (widget->focusPolicy() & Qt::TabFocus) {
                const QString name = owner(widget);
                // Neighbouring widgets of the same control are folded into one entry, so a group's
                // many radio buttons count once.
                if (!name.isEmpty() && (order.isEmpty() || order.last() != name))
                    order << name;
            }
            widget = widget->nextInFocusChain();
        } while (widget != start);
        QCOMPARE(order,
                 (QStringList{"ClassRG", "CountryRG", "AvailLB", "CurrentLB", "AddBtn", "RemoveBtn",
                              "ReadDRAVBtn", "GetDRAVBtn", "WriteDRAVBtn", "HelpBtn"}));
    }

    void helpWindowShowsBesideTheMainWindowOnceAndKeepsItsEdits() {
        THelpForm* help = editor_->frame.HelpForm;
        QVERIFY(help);
        QVERIFY(!help->Visible());
        click(form().HelpBtn);
        QVERIFY(help->Visible());
        QVERIFY(QTest::qWaitForWindowExposed(qt::widget(help)));
        // The help window must not be modal: the main window stays visible and enabled beside it.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(form().Visible());
        QVERIFY(qt::widget(form())->isEnabled());

        QWidget* window = qt::widget(help);
        QCOMPARE(window->windowTitle(), QString("HelpForm"));
        QCOMPARE(window->frameGeometry(), QRect(235, 195, 496, 424));
        QCOMPARE(window->font().pixelSize(), 13);
        QCOMPARE(rect(help->HelpMemo), QRect(24, 8, 457, 377));
        auto* memo = qobject_cast<QPlainTextEdit*>(qt::widget(help->HelpMemo));
        QCOMPARE(memo->font().pixelSize(), 17);
        QCOMPARE(memo->font().family(), expectedMemoFamily());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->document()->blockCount(), HelpTextLines);
        for (int line = 0; line < HelpTextLines; ++line)
            QCOMPARE(memo->document()->findBlockByNumber(line).text().toStdString(),
                     std::string(HelpText[line]));
        QCOMPARE(memo->verticalScrollBar()->value(), 0);

        // One help window, however often Help is clicked.
        auto helpWindows = [] {
            int count = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == "HelpForm")
                    ++count;
            return count;
        };
        // Compared with the count before the click and not with a fixed number. topLevelWidgets()
        // includes hidden windows, so a second one would be noticed even if it were never shown.
        const int before = helpWindows();
        click(form().HelpBtn);
        QCOMPARE(helpWindows(), before);

        memo->setFocus();
        // Typing at the very start and pressing Return pushes the old first line down: "My notes"
        // becomes block 0 and the document has HelpTextLines + 1 blocks, as checked at the end.
        memo->moveCursor(QTextCursor::Start);
        QTest::keyClicks(memo, "My notes");
        QTest::keyClick(memo, Qt::Key_Return);
        // Closing may only hide the window. The same memo pointer is used again after Help is
        // clicked, so neither the window nor its text may be destroyed or reloaded in between.
        window->close();
        QVERIFY(!help->Visible());
        QVERIFY(form().Visible());
        QVERIFY(!editor_->application.Terminated());
        click(form().HelpBtn);
        QVERIFY(help->Visible());
        QCOMPARE(memo->document()->findBlockByNumber(0).text(), QString("My notes"));
        QCOMPARE(memo->document()->blockCount(), HelpTextLines + 1);
    }

    // Each line of the help text is a line of the memo: at 17 pixels high in
    // the face shown, the widest line is narrower than the memo's text area,
    // and the memo lays every line out unbroken.
    void everyHelpLineFitsOnOneLineOfTheMemo() {
        THelpForm* help = editor_->frame.HelpForm;
        click(form().HelpBtn);
        QVERIFY(QTest::qWaitForWindowExposed(qt::widget(help)));
        auto* memo = qobject_cast<QPlainTextEdit*>(qt::widget(help->HelpMemo));
        const QString family = expectedMemoFamily();
        QVERIFY2(!family.isEmpty(), "no narrow sans-serif face installed for the help text");
        // QFontInfo tells which face is really used, while the font's own family is just the one
        // asked for. A silent substitution would make the widths measured below meaningless.
        QCOMPARE(QFontInfo(memo->font()).family(), family);
        QCOMPARE(memo->font().pixelSize(), 17);
        const QFontMetricsF metrics(memo->font());
        // The viewport already leaves out the scroll bar and frame; the document margin is taken
        // off on both sides.
        const qreal textArea = memo->viewport()->width() - 2 * memo->document()->documentMargin();
        // Guards the measurements below: of the memo's 457 pixels, frame, scroll bar and margins
        // together must take fewer than 57.
        QVERIFY(textArea > 400);
        QTextBlock block = memo->document()->begin();
        for (int line = 0; line < HelpTextLines; ++line, block = block.next()) {
            const QString text = QString::fromLatin1(HelpText[line].data(),
                                                     static_cast<qsizetype>(HelpText[line].size()));
            // Spaces at either end are not measured; the line count below comes from the memo's
            // own layout of the whole text.
            const qreal width = metrics.horizontalAdvance(text.trimmed());
            QVERIFY2(width <= textArea, qPrintable(QString("line %1 is %2 px in %3 px: %4")
                                                       .arg(line + 1)
                                                       .arg(width)
                                                       .arg(textArea)
                                                       .arg(text)));
            // Called for its side effect. A plain text document lays out its blocks only when
            // needed, and a block far below the visible part would otherwise still report no lines
            // at all.
            memo->document()->documentLayout()->blockBoundingRect(block);
            QVERIFY2(block.layout()->lineCount() == 1, qPrintable(text));
        }
    }

    void closingTheMainWindowEndsTheLoopWithTheHelpWindowOpen() {
        click(form().HelpBtn);
        QVERIFY(editor_->frame.HelpForm->Visible());
        // Queued before Run() so that it fires once the event loop is running. With the help
        // window still open, Qt's own quitting on the last closed window does not apply: closing
        // the main window itself has to end the loop, or Run() would not return.
        QTimer::singleShot(0, qt::widget(form()), [this] { qt::widget(form())->close(); });
        editor_->frame.Run();
        QVERIFY(editor_->application.Terminated());
    }
};

int main(int argc, char** argv) {
    // The application object comes first, so it exists before any widget is made and outlives the
    // test object.
    rivure::TApplication toolkit(TFileName("window_definition_test"));
    WindowDefinitionTest test;
    // The exit code is qExec's result, which is not zero when a test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "window_definition_test.moc"
