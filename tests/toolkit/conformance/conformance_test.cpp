// The toolkit's rules as a user meets them, the same on every backend: what
// a click and each key do in each control, where the focus goes, what a
// dialog and a message box return, how forms are shown and placed, and the
// colours text is drawn in. Written against the toolkit's API alone; each
// backend's driver acts as the user.

#include "driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace rivure;
using namespace rivure::conformance;

namespace {

class Conformance : public ::testing::Test {
  protected:
    // A reference, so what a test changes in the driver, such as the theme, outlives the fixture
    // and has to be put back by that test.
    Driver& user = driver();
    TApplication application{TFileName("C:\\PG\\RIVURE\\RIVURE.EXE")};
    TForm* form = nullptr;
    // The driver's count of unexpected windows when the test began. TearDown compares against it
    // instead of zero, so a window counted in an earlier test is not blamed on this one.
    int unexpectedBefore = 0;

    void SetUp() override {
        unexpectedBefore = user.unexpected();
        application.CreateForm(form);
        form->SetBounds(40, 40, 480, 360);
    }
    // Checks both directions: each answer a test queued was used by a window, and no window opened
    // without one. This is why tests need no check of their own that a box appeared.
    void TearDown() override {
        EXPECT_TRUE(user.allAnswered()) << "a modal window that was expected never opened";
        EXPECT_EQ(user.unexpected(), unexpectedBefore) << "a modal window nobody expected opened";
    }

    // Puts a control on the main form; a control for another form has to be built by hand. With
    // tabOrder left at -1, SetTabOrder is not called and the control keeps the order it was built
    // with.
    template <class T> T* make(int left, int top, int width, int height, int tabOrder = -1) {
        auto* control = new T(*form);
        control->SetBounds(left, top, width, height);
        if (tabOrder >= 0)
            control->SetTabOrder(tabOrder);
        return control;
    }
    TButton* button(const std::string& caption, int left, int top, int tabOrder = -1) {
        auto* result = make<TButton>(left, top, 75, 25, tabOrder);
        result->SetCaption(caption);
        return result;
    }
    TRadioGroup* group(int items, int checked, int tabOrder = -1) {
        auto* result = make<TRadioGroup>(8, 8, 305, 105, tabOrder);
        result->SetCaption("Class");
        result->SetColumns(3);
        for (int i = 0; i < items; ++i)
            result->Items().Add("Item " + std::to_string(i));
        result->SetItemIndex(checked);
        return result;
    }
    // The height of 120 and the row height of 20 decide how far a page key moves. The list key
    // test expects five rows to a page: PageDown goes from row 0 to row 4, PageUp from row 9 to
    // row 5.
    TListBox* list(int rows, int tabOrder = -1) {
        auto* result = make<TListBox>(8, 120, 200, 120, tabOrder);
        result->SetItemHeight(20);
        fill(result, rows);
        return result;
    }
    // Refilling also drops the selection, which the list key test uses to start with no row
    // selected.
    static void fill(TListBox* list, int rows) {
        list->Items().Clear();
        for (int i = 0; i < rows; ++i)
            list->Items().Add("Row " + std::to_string(i));
    }
    void show() {
        // Tab orders are applied before the form appears, so that the focus starts on the first
        // tab stop. Controls and their orders therefore have to be set before show is called.
        form->ApplyTabOrder();
        showAndWait(*form);
    }
    // Shows the form and waits, a few seconds at most, until it is active
    // and stays where it is.
    void showAndWait(TForm& shown) {
        shown.Show();
        // No real window has a width of -1, so the first pass cannot count as unchanged.
        Rect last{-1, -1, -1, -1};
        int still = 0;
        // At most 300 passes with 10 ms of sleep in each, about three seconds plus the time settle
        // takes. Running out is not reported here; the test goes on and its own checks show what
        // is wrong.
        for (int wait = 0; wait < 300 && still < 3; ++wait) {
            user.settle();
            const Rect now = user.bounds(shown);
            const bool same = now.left == last.left && now.top == last.top &&
                              now.width == last.width && now.height == last.height;
            // Three passes in a row must find the form active and unmoved; a single move or loss
            // of activation starts the count again. Together with the first pass, which has
            // nothing to compare with, that makes four passes at least.
            still = user.active(shown) && same ? still + 1 : 0;
            last = now;
            if (still < 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The control among these that holds the focus; null for none.
    TControl* focus(std::initializer_list<TControl*> controls) {
        for (TControl* control : controls)
            if (user.focused(*control))
                return control;
        return nullptr;
    }
};

// Event order and clicks

TEST_F(Conformance, ARadioGroupRaisesOneClickPerChangeByTheUserAndNoneWhenSet) {
    TRadioGroup* classes = group(12, 0, 0);
    int clicks = 0;
    classes->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, classes);
        ++clicks;
    };
    show();
    // Setting the index from code must change the item silently. The click count is read only
    // after settle, so that an event still waiting in the queue would be counted too.
    classes->SetItemIndex(3);
    user.settle();
    EXPECT_EQ(clicks, 0) << "setting the index is no click";
    EXPECT_EQ(classes->ItemIndex(), 3);

    // The second argument of click is the item, so this goes from item 3 to item 5 and raises one
    // click; the same click again finds item 5 checked already.
    user.click(*classes, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(classes->ItemIndex(), 5);
    user.click(*classes, 5);
    EXPECT_EQ(clicks, 1) << "a click on the checked item changes nothing";
}

// The handler is attached before the bounds, the items and the index are set, so a click raised by
// any of those steps would be counted. The group is then emptied and refilled while shown, which
// must stay silent as well.
TEST_F(Conformance, ARadioGroupBuiltWhileItsFormIsHiddenRaisesNoClick) {
    int clicks = 0;
    auto* classes = new TRadioGroup(*form);
    classes->OnClick = [&](TObject*) { ++clicks; };
    classes->SetBounds(8, 8, 305, 105);
    for (int i = 0; i < 12; ++i)
        classes->Items().Add("Item " + std::to_string(i));
    classes->SetItemIndex(0);
    classes->SetTabOrder(0);
    show();
    classes->Items().Clear();
    classes->Items().Add("Again");
    classes->SetItemIndex(0);
    user.settle();
    EXPECT_EQ(clicks, 0);
}

TEST_F(Conformance, OnePressOfAButtonIsOneClickHoweverLongTheKeyIsHeld) {
    struct Case {
        Key key;
        int repeats;
    };
    for (const Case& c :
         {Case{Key::Enter, 0}, Case{Key::Enter, 5}, Case{Key::Space, 0}, Case{Key::Space, 5}}) {
        TButton* add = button("Add", 280, 216, 0);
        int clicks = 0;
        add->OnClick = [&](TObject*) { ++clicks; };
        show();
        ASSERT_TRUE(user.focused(*add));
        // The second argument is Shift, the third how many times the held key repeats. With 5
        // repeats a button that acted on each key message would count more than one click.
        user.press(c.key, false, c.repeats);
        EXPECT_EQ(clicks, 1) << (c.key == Key::Enter ? "Enter" : "Space") << " held for "
                             << c.repeats << " repeats";
        // The next round puts a new button in the same place on the same form. This one leaves the
        // tab order and is disabled, so that the new one gets the focus when the form is shown
        // again.
        add->SetTabOrder(-1);
        add->SetEnabled(false);
    }
}

TEST_F(Conformance, ADisabledButtonRaisesNoClick) {
    TButton* add = button("Add", 280, 216, 0);
    int clicks = 0;
    add->OnClick = [&](TObject*) { ++clicks; };
    show();
    // Disabled only after showing, when the button has the focus, so the Enter below also tests
    // that a key does not reach it. Enabling it again proves that the handler was working all
    // along.
    add->SetEnabled(false);
    user.click(*add);
    user.press(Key::Enter);
    EXPECT_EQ(clicks, 0);
    add->SetEnabled(true);
    user.click(*add);
    EXPECT_EQ(clicks, 1);
}

// Focus

TEST_F(Conformance, TabFollowsTheTabOrderAndShiftTabGoesBack) {
    // The controls are created in another order than their tab orders, 2, 0, 1, so a backend that
    // follows the order of creation fails.
    TButton* third = button("Third", 280, 260, 2);
    TButton* first = button("First", 280, 200, 0);
    TListBox* second = list(3, 1);
    show();
    const std::initializer_list<TControl*> all{first, second, third};
    EXPECT_EQ(focus(all), first) << "the form starts with the first tab stop";
    user.press(Key::Tab);
    EXPECT_EQ(focus(all), second);
    user.press(Key::Tab);
    EXPECT_EQ(focus(all), third);
    user.press(Key::Tab);
    EXPECT_EQ(focus(all), first) << "Tab wraps around";
    user.press(Key::Tab, true);
    EXPECT_EQ(focus(all), third);
}

// The group has 14 items but counts as one tab stop. Item 4 is checked, neither first nor last, so
// entering the group from either side at its first or last item would show up.
TEST_F(Conformance, OnlyTheCheckedRadioButtonIsReachedByTab) {
    TButton* before = button("Before", 340, 200, 0);
    TRadioGroup* countries = group(14, 4, 1);
    TButton* after = button("After", 340, 240, 2);
    show();
    user.press(Key::Tab);
    ASSERT_TRUE(user.focused(*countries));
    EXPECT_EQ(user.focusedItem(*countries), 4);
    user.press(Key::Tab);
    EXPECT_TRUE(user.focused(*after)) << "one Tab leaves the group";
    user.press(Key::Tab, true);
    EXPECT_EQ(user.focusedItem(*countries), 4);
    user.press(Key::Tab, true);
    EXPECT_TRUE(user.focused(*before));
}

TEST_F(Conformance, ArrowKeysInARadioGroupWrapAroundAndSelect) {
    TRadioGroup* classes = group(12, 0, 0);
    int clicks = 0;
    classes->OnClick = [&](TObject*) { ++clicks; };
    show();
    ASSERT_EQ(user.focusedItem(*classes), 0);
    struct Step {
        Key key;
        int item;
    };
    // Follows 12 items, 0 to 11, from item 0. Down and Right add one, Up and Left take one away;
    // Up from 0 wraps to 11, Down from 11 wraps to 0, and Left wraps to 11 again.
    const std::vector<Step> steps{{Key::Down, 1}, {Key::Right, 2}, {Key::Up, 1},   {Key::Left, 0},
                                  {Key::Up, 11},  {Key::Down, 0},  {Key::Left, 11}};
    int expectedClicks = 0;
    for (const Step& step : steps) {
        user.press(step.key);
        // Every step changes the item, so each must raise exactly one click. Comparing after each
        // key shows which one raised none or two.
        ++expectedClicks;
        EXPECT_EQ(user.focusedItem(*classes), step.item);
        EXPECT_EQ(classes->ItemIndex(), step.item);
        EXPECT_EQ(clicks, expectedClicks);
    }
}

TEST_F(Conformance, DisablingTheFocusedControlMovesTheFocusToTheNextTabStop) {
    TListBox* available = list(3, 0);
    TButton* add = button("Add", 280, 200, 1);
    TButton* write = button("Write", 280, 240, 2);
    show();
    user.press(Key::Tab);
    ASSERT_TRUE(user.focused(*add));
    // Add has tab order 1 and holds the focus. When it is disabled the focus must go on to Write,
    // at 2, and neither back to the list, at 0, nor to nothing.
    add->SetEnabled(false);
    user.settle();
    EXPECT_TRUE(user.focused(*write)) << "the keyboard goes on working";
    user.press(Key::Tab);
    EXPECT_TRUE(user.focused(*available)) << "the disabled button is passed over";
}

// Keys in lists and memos

TEST_F(Conformance, KeysInAListSelectTheRowTheyMoveTo) {
    struct Case {
        const char* what;
        int selected; // before the key; -1 for none
        Key key;
        int expected;
    };
    const std::vector<Case> cases{
        {"Home", 3, Key::Home, 0},
        {"Home with none selected", -1, Key::Home, 0},
        {"End", 0, Key::End, 9},
        {"Down", 2, Key::Down, 3},
        {"PageDown: the last row of the page", 0, Key::PageDown, 4},
        {"PageUp from the last row", 9, Key::PageUp, 5},
        {"Up", 2, Key::Up, 1},
        {"Up at the top", 0, Key::Up, 0},
        {"Down at the bottom", 9, Key::Down, 9},
        {"Space with none selected", -1, Key::Space, 0},
        {"Space on the selected row", 4, Key::Space, 4},
    };
    for (const Case& c : cases) {
        TListBox* rows = list(10, 0);
        show();
        ASSERT_TRUE(user.focused(*rows)) << c.what;
        // A click selects the starting row the way a user would. For no selection the rows are
        // filled again after the form is shown, so that a row selected on gaining the focus is
        // cleared too.
        if (c.selected >= 0)
            user.click(*rows, c.selected);
        else
            fill(rows, 10);
        EXPECT_EQ(rows->ItemIndex(), c.selected) << c.what;
        user.press(c.key);
        EXPECT_EQ(rows->ItemIndex(), c.expected) << c.what;
        // Takes this case's list out of the way, since the next case makes another at the same
        // place that must get the focus.
        rows->SetTabOrder(-1);
        rows->SetEnabled(false);
    }
}

TEST_F(Conformance, AListRefilledHasNoSelectionAndItsRowsInTheOrderAdded) {
    TListBox* rows = list(5, 0);
    show();
    user.click(*rows, 2);
    ASSERT_EQ(rows->ItemIndex(), 2);
    rows->Items().Clear();
    EXPECT_EQ(rows->ItemIndex(), -1);
    // The rows are not in alphabetical order, so a list that sorts them fails. The third is UTF-8
    // with a two-byte and a three-byte character, which must come back byte for byte.
    for (const char* row : {"Zulu", "Alpha", "M\xC3\xBCller \xE2\x82\xAC"})
        rows->Items().Add(row);
    EXPECT_EQ(rows->ItemIndex(), -1);
    ASSERT_EQ(rows->Items().Count(), 3);
    EXPECT_EQ(rows->Items().Strings(0), "Zulu");
    EXPECT_EQ(rows->Items().Strings(2), "M\xC3\xBCller \xE2\x82\xAC");
    // With three rows the valid indices are 0 to 2, so 7 is outside.
    rows->SetItemIndex(7);
    EXPECT_EQ(rows->ItemIndex(), -1) << "an index outside the rows selects none";
    rows->SetItemIndex(1);
    EXPECT_EQ(rows->ItemIndex(), 1);
}

TEST_F(Conformance, EscapeInAMemoDoesNothing) {
    auto* memo = make<TMemo>(24, 8, 300, 200, 0);
    memo->Lines().Add("help");
    TForm* help = nullptr;
    application.CreateForm(help);
    show();
    // Built directly because make puts controls on the main form. The main form is shown first,
    // then the help form over it, so Escape is pressed in a second window.
    auto* helpMemo = new TMemo(*help);
    helpMemo->SetBounds(24, 8, 300, 200);
    helpMemo->SetTabOrder(0);
    helpMemo->Lines().Add("text");
    help->ApplyTabOrder();
    showAndWait(*help);
    ASSERT_TRUE(user.focused(*helpMemo));
    user.press(Key::Escape);
    EXPECT_TRUE(help->Visible()) << "Escape closed the window";
    ASSERT_EQ(helpMemo->Lines().Count(), 1);
    EXPECT_EQ(helpMemo->Lines().Strings(0), "text");
}

TEST_F(Conformance, AMemoHasALineForEachLineFeedAndNoOther) {
    auto* memo = make<TMemo>(24, 8, 120, 200);
    EXPECT_EQ(memo->Lines().Count(), 0);
    const std::string longLine(300, 'x');
    // Gives three lines: "first", the long one, and an empty one after the last line feed. The
    // carriage return before a line feed belongs to the line end; the one on its own in the next
    // text stays in its line.
    memo->Lines().Add("first\n" + longLine + "\r\n");
    memo->Lines().Add("lone\rreturn");
    memo->Lines().Add("paragraph\xE2\x80\xA9separator");
    // Five lines in all. The memo is 120 wide and the long line has 300 characters, so lines made
    // by wrapping on the screen must not be counted. The paragraph separator does not end a line
    // either.
    const std::vector<std::string> expected{"first", longLine, "", "lone\rreturn",
                                            "paragraph\xE2\x80\xA9separator"};
    ASSERT_EQ(memo->Lines().Count(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(memo->Lines().Strings(static_cast<int>(i)), expected[i]) << i;
    memo->Lines().Clear();
    EXPECT_EQ(memo->Lines().Count(), 0);
    memo->Lines().Add("");
    EXPECT_EQ(memo->Lines().Count(), 1) << "one empty line is a line";
}

// Forms: showing, placing, modal boxes

TEST_F(Conformance, AFormShownAgainWhileMinimisedIsRestored) {
    show();
    // Showing a minimised form has to bring it back as well as keep it visible. The check on
    // minimised before it makes sure there was something to restore.
    user.minimise(*form);
    ASSERT_TRUE(user.minimised(*form));
    showAndWait(*form);
    EXPECT_FALSE(user.minimised(*form));
    EXPECT_TRUE(form->Visible());
}

TEST_F(Conformance, ACentredFormLargerThanTheWorkAreaKeepsItsTopLeftOnIt) {
    const Rect area = user.workArea();
    TForm* large = nullptr;
    application.CreateForm(large);
    large->SetPosition(TPosition::poScreenCenter);
    // Plain centring would put this form 150 to the left of the work area and 100 above it, where
    // its caption could not be reached. The expected place is the corner of the area.
    large->SetBounds(0, 0, area.width + 300, area.height + 200);
    showAndWait(*large);
    const Rect placed = user.bounds(*large);
    EXPECT_EQ(placed.left, area.left);
    EXPECT_EQ(placed.top, area.top);

    TForm* small = nullptr;
    application.CreateForm(small);
    small->SetPosition(TPosition::poScreenCenter);
    small->SetBounds(0, 0, 300, 200);
    showAndWait(*small);
    const Rect centred = user.bounds(*small);
    // The difference is halved in whole numbers, so an odd one may be rounded either way; one
    // pixel is allowed for that.
    EXPECT_NEAR(centred.left, area.left + (area.width - 300) / 2, 1);
    EXPECT_NEAR(centred.top, area.top + (area.height - 200) / 2, 1);
}

TEST_F(Conformance, AMessageBoxDisablesTheShownFormsAndLeavesHiddenOnesAsTheyAre) {
    TForm* hidden = nullptr;
    application.CreateForm(hidden);
    show();
    // Both start as the opposite of what is expected, so the checks below fail if the callback
    // never runs.
    bool mainEnabled = true, hiddenEnabled = false;
    // The answer is set up first because ShowMessageBox does not return until the box is closed.
    // The callback is the one chance to look at the forms while it is open.
    user.answerMessageBox(idOk, [&](const ShownBox& box) {
        EXPECT_EQ(box.caption, "Caption");
        EXPECT_EQ(box.text, "Text");
        mainEnabled = user.enabled(*form);
        hiddenEnabled = user.enabled(*hidden);
    });
    EXPECT_EQ(application.ShowMessageBox("Text", "Caption", mbOk | mbIconWarning), idOk);
    EXPECT_FALSE(mainEnabled) << "the form took input while the box was open";
    EXPECT_TRUE(hiddenEnabled) << "a hidden form was disabled";
    EXPECT_TRUE(user.enabled(*form)) << "enabled again afterwards";
}

TEST_F(Conformance, AMessageBoxShowsTheButtonsItsStyleAsksForAndReturnsTheOnePressed) {
    struct Case {
        int style;
        std::vector<int> answers;
        int pressed;
    };
    const std::vector<Case> cases{
        {mbOk, {idOk}, idOk},
        {mbOkCancel | mbIconQuestion, {idOk, idCancel}, idCancel},
        {mbYesNo, {idYes, idNo}, idNo},
        {mbYesNoCancel, {idYes, idNo, idCancel}, idYes},
        {mbRetryCancel | mbIconError, {idRetry, idCancel}, idRetry},
    };
    show();
    for (const Case& c : cases) {
        std::vector<int> shown;
        user.answerMessageBox(c.pressed, [&](const ShownBox& box) { shown = box.answers; });
        EXPECT_EQ(application.ShowMessageBox("Go on?", "Question", c.style), c.pressed);
        // Both sides are sorted because platforms place their buttons in different orders; which
        // buttons there are is the rule, not where they stand.
        std::sort(shown.begin(), shown.end());
        std::vector<int> expected = c.answers;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << "style " << c.style;
    }
}

TEST_F(Conformance, TheErrorBoxShowsTheMessageWithADotAndTheTitle) {
    show();
    ShownBox seen;
    user.answerMessageBox(idOk, [&](const ShownBox& box) { seen = box; });
    // Dispatch must catch the exception and turn it into an error box. The message is thrown
    // without a full stop and expected with one.
    application.Dispatch([] { throw std::runtime_error("cannot read C:\\PG\\x"); });
    EXPECT_EQ(seen.caption, "Rivure");
    EXPECT_EQ(seen.text, "cannot read C:\\PG\\x.");
    EXPECT_EQ(seen.answers, std::vector<int>{idOk});
    EXPECT_TRUE(form->Visible());
}

// Fonts

TEST_F(Conformance, AFontHeightIsTheCharactersHeightWhenNegativeAndTheCellsWhenPositive) {
    // Makes a fresh label of 10 by 10 and returns its height once font and caption are set, so the
    // result is the size the label gave itself.
    auto height = [&](int fontHeight) {
        auto* label = make<TLabel>(8, 8, 10, 10);
        label->SetFont({"MS Sans Serif", fontHeight, clBlack, TFontCharset::Default});
        label->SetCaption("Infantry");
        return label->Height();
    };
    EXPECT_EQ(height(20), 20) << "a positive height is the whole cell";
    EXPECT_EQ(height(32), 32);
    // At -20 the characters are 20 high and the cell may be taller, by an amount that depends on
    // the font, so only a lower bound is tested.
    EXPECT_GE(height(-20), 20) << "a negative one leaves the cell room for the leading";
    EXPECT_EQ(height(0), height(-13)) << "no height is the design font's";
}

// Dialogs and file names

TEST_F(Conformance, AFileNameIsTheFileSystemsBytesAndShowsAsItsText) {
    // "Ã©.txt": a name whose bytes in one code page read as another
    // name's in UTF-8.
    const std::string text = "\xC3\x83\xC2\xA9.txt";
    // The text is four bytes before the dot, C3 83 C2 A9. Mixing up code pages would turn it into
    // other characters or double the bytes, so the round trip through Bytes and the message box
    // both have to give it back unchanged.
    const TFileName name = TFileName::FromText(text);
    EXPECT_EQ(name.Text(), text);
    EXPECT_EQ(TFileName(name.Bytes()).Text(), text);
    show();
    ShownBox seen;
    user.answerMessageBox(idOk, [&](const ShownBox& box) { seen = box; });
    application.ShowMessageBox(name.Text() + " is one of the game's files", "Write", mbOk);
    EXPECT_EQ(seen.text, text + " is one of the game's files");
}

TEST_F(Conformance, TheOpenDialogTakesATypedNameAsTypedAndACancelLeavesTheNameAsItWas) {
    show();
    auto* open = new TOpenDialog(*form);
    open->SetTitle("Open Equipment File");
    // Descriptions and patterns alternate between the bars, so these four parts make two filters.
    // The dialog is to list the descriptions, without adding the patterns to them.
    open->SetFilter("Eqp files (*.eqp)|*.eqp|All files (*.*)|*.*");
    open->SetInitialDir(TFileName::FromText(std::filesystem::temp_directory_path().string()));
    ShownDialog seen;
    user.answerFileDialog("no-such-file.eqp", [&](const ShownDialog& dialog) { seen = dialog; });
    ASSERT_TRUE(open->Execute());
    EXPECT_EQ(seen.title, "Open Equipment File");
    EXPECT_EQ(seen.filters, (std::vector<std::string>{"Eqp files (*.eqp)", "All files (*.*)"}))
        << "each entry shows its description as given";
    EXPECT_FALSE(seen.refused) << "the name of no file was refused";
    const std::string chosen = open->FileName().Text();
    EXPECT_TRUE(chosen.ends_with("no-such-file.eqp")) << chosen;

    // No name stands for Cancel. Execute then returns false, and FileName must still give the
    // choice made before.
    user.answerFileDialog(std::nullopt);
    EXPECT_FALSE(open->Execute());
    EXPECT_EQ(open->FileName().Text(), chosen);
}

TEST_F(Conformance, TheSaveDialogGivesANameWithoutExtensionTheDefaultOne) {
    show();
    auto* save = new TSaveDialog(*form);
    save->SetDefaultExt("TXT");
    save->SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    save->SetInitialDir(TFileName::FromText(std::filesystem::temp_directory_path().string()));
    // The typed name has no extension, so "drav2" becomes "drav2.TXT". The capitals of the default
    // extension are kept, although the filter has it in small letters.
    user.answerFileDialog("drav2");
    ASSERT_TRUE(save->Execute());
    const std::string chosen = save->FileName().Text();
    EXPECT_TRUE(chosen.ends_with("drav2.TXT")) << chosen;
}

// Colours

// The face is the commonest colour of the control's pixels, the text the one
// that stands out most from it.
struct Ink {
    TColor face;
    TColor text;
};
// Swaps the red and blue bytes: a pixel has red in its high byte, a TColor in its low one.
// 0x112233 becomes 0x332211, and bits above the lowest 24 are dropped.
TColor fromRgb(std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
double ratio(TColor a, TColor b);
Ink inkOf(const Image& image) {
    std::map<std::uint32_t, int> counts;
    for (const std::uint32_t pixel : image.pixels)
        ++counts[pixel];
    Ink ink{};
    int most = 0;
    // The map is in order of pixel value, so of two equally common colours the lower value is
    // taken as the face.
    for (const auto& [pixel, count] : counts)
        if (count > most) {
            most = count;
            ink.face = fromRgb(pixel);
        }
    // Smoothed edges of letters are blends of text and face and stand out less than the full text
    // colour, so the greatest ratio finds that colour. A ratio is at least 1, so an image of a
    // single colour gives text equal to face.
    double best = 0;
    for (const auto& [pixel, count] : counts)
        if (const double r = ratio(fromRgb(pixel), ink.face); r > best) {
            best = r;
            ink.text = fromRgb(pixel);
        }
    return ink;
}
// Relative luminance, from 0 for black to 1 for white. Each channel is made linear before it is
// weighted, and red is read from the low byte, as TColor has it.
double luminance(TColor c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) +
           0.0722 * channel((c >> 16) & 0xFF);
}
// The lighter colour is put on top, so the order of the arguments does not matter. Black on white
// gives 1.05 / 0.05, or 21, and equal colours give 1.
double ratio(TColor a, TColor b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(Conformance, BlackAndGreenTextIsDrawnAsDefinedOnALightFaceAndReadableOnADarkOne) {
    for (const Theme theme : {Theme::Light, Theme::Dark, Theme::HighContrast}) {
        // The theme is set before the form is created, and each theme gets a new form, so its
        // labels take their colours under that theme from the start.
        user.setTheme(theme);
        TForm* themed = nullptr;
        application.CreateForm(themed);
        themed->SetBounds(60, 60, 300, 200);
        std::map<TColor, Ink> seen;
        int top = 8;
        for (const TColor wanted : {clBlack, clGreen}) {
            auto* label = new TLabel(*themed);
            label->SetBounds(8, top, 10, 10);
            label->SetFont({"MS Sans Serif", -17, wanted, TFontCharset::Ansi});
            label->SetCaption("451 Slots");
            top += 40;
            themed->Show();
            user.settle();
            seen[wanted] = inkOf(user.grab(*label));
        }
        const char* name = theme == Theme::Light  ? "light"
                           : theme == Theme::Dark ? "dark"
                                                  : "high contrast";
        for (const auto& [wanted, ink] : seen) {
            if (theme == Theme::Light) {
                EXPECT_EQ(ink.text, wanted) << name << std::hex << ": " << ink.text;
            } else {
                // Off the light theme the drawn colour may differ from the one asked for; what
                // counts is a contrast of at least 4.5 with the face actually drawn.
                EXPECT_GE(ratio(ink.text, ink.face), 4.5)
                    << name << ": text " << std::hex << ink.text << " on " << ink.face;
            }
        }
        themed->Hide();
    }
    // The loop has EXPECT checks and no ASSERT, so a failed one does not skip this, and later
    // tests get the light theme back.
    user.setTheme(Theme::Light);
}

} // namespace
