// The toolkit's rules as a user meets them, the same on every backend: what
// a click and each key do in each control, where the focus goes, what a
// dialog and a message box return, how forms are shown and placed, and the
// colours text is drawn in. Written against the toolkit's API alone; each
// backend's driver acts as the user.

#include "driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace rivure;
using namespace rivure::conformance;

namespace {

class Conformance : public ::testing::Test {
  protected:
    Driver& user = driver();
    TApplication application{"C:\\PG\\RIVURE\\RIVURE.EXE"};
    TForm* form = nullptr;
    int unexpectedBefore = 0;

    void SetUp() override {
        unexpectedBefore = user.unexpected();
        application.CreateForm(form);
        form->SetBounds(40, 40, 480, 360);
    }
    void TearDown() override {
        EXPECT_TRUE(user.allAnswered()) << "a modal window that was expected never opened";
        EXPECT_EQ(user.unexpected(), unexpectedBefore) << "a modal window nobody expected opened";
    }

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
    TListBox* list(int rows, int tabOrder = -1) {
        auto* result = make<TListBox>(8, 120, 200, 120, tabOrder);
        result->SetItemHeight(20);
        fill(result, rows);
        return result;
    }
    static void fill(TListBox* list, int rows) {
        list->Items().Clear();
        for (int i = 0; i < rows; ++i)
            list->Items().Add("Row " + std::to_string(i));
    }
    void show() {
        form->ApplyTabOrder();
        form->Show();
        user.settle();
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
    classes->SetItemIndex(3);
    user.settle();
    EXPECT_EQ(clicks, 0) << "setting the index is no click";
    EXPECT_EQ(classes->ItemIndex(), 3);

    user.click(*classes, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(classes->ItemIndex(), 5);
    user.click(*classes, 5);
    EXPECT_EQ(clicks, 1) << "a click on the checked item changes nothing";
}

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
        user.press(c.key, false, c.repeats);
        EXPECT_EQ(clicks, 1) << (c.key == Key::Enter ? "Enter" : "Space") << " held for "
                             << c.repeats << " repeats";
        add->SetTabOrder(-1);
        add->SetEnabled(false);
    }
}

TEST_F(Conformance, ADisabledButtonRaisesNoClick) {
    TButton* add = button("Add", 280, 216, 0);
    int clicks = 0;
    add->OnClick = [&](TObject*) { ++clicks; };
    show();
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
    const std::vector<Step> steps{{Key::Down, 1}, {Key::Right, 2}, {Key::Up, 1},   {Key::Left, 0},
                                  {Key::Up, 11},  {Key::Down, 0},  {Key::Left, 11}};
    int expectedClicks = 0;
    for (const Step& step : steps) {
        user.press(step.key);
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
        if (c.selected >= 0)
            user.click(*rows, c.selected);
        else
            fill(rows, 10);
        EXPECT_EQ(rows->ItemIndex(), c.selected) << c.what;
        user.press(c.key);
        EXPECT_EQ(rows->ItemIndex(), c.expected) << c.what;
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
    for (const char* row : {"Zulu", "Alpha", "M\xC3\xBCller \xE2\x82\xAC"})
        rows->Items().Add(row);
    EXPECT_EQ(rows->ItemIndex(), -1);
    ASSERT_EQ(rows->Items().Count(), 3);
    EXPECT_EQ(rows->Items().Strings(0), "Zulu");
    EXPECT_EQ(rows->Items().Strings(2), "M\xC3\xBCller \xE2\x82\xAC");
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
    auto* helpMemo = new TMemo(*help);
    helpMemo->SetBounds(24, 8, 300, 200);
    helpMemo->SetTabOrder(0);
    helpMemo->Lines().Add("text");
    help->ApplyTabOrder();
    help->Show();
    user.settle();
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
    memo->Lines().Add("first\n" + longLine + "\r\n");
    memo->Lines().Add("lone\rreturn");
    memo->Lines().Add("paragraph\xE2\x80\xA9separator");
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

} // namespace
