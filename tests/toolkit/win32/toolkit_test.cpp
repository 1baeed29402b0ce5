// The Win32 backend of the toolkit, driven through its windows' messages as
// the system sends them: radio groups, list boxes, the memo's lines, labels,
// buttons, Enter on a focused button, and the names it hands on.

#include "toolkit/controls.h"
#include "toolkit/forms.h"
#include "toolkit/win32/win32_support.h"
#include "ui/help_form.h"
#include "ui/help_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace rivure;

namespace {

// Each test gets a fresh application and one form made through it; the controls are created on
// that form.
class Win32Toolkit : public ::testing::Test {
  protected:
    // The program's name gives the title "Rivure", by which the error box is found further down.
    TApplication application{TFileName("C:\\game\\RIVURE\\RIVURE.EXE")};
    TForm* form = nullptr;

    void SetUp() override { application.CreateForm(form); }

    // Makes a group in three columns at a fixed place, which the layout test repeats as numbers.
    // The checked item is set before a test attaches OnClick, so preparing the group raises no
    // click there.
    TRadioGroup* group(int items, int checked) {
        auto* result = new TRadioGroup(*form);
        result->SetBounds(8, 8, 305, 105);
        result->SetColumns(3);
        for (int i = 0; i < items; ++i)
            result->Items().Add("Item " + std::to_string(i));
        result->SetItemIndex(checked);
        result->SetTabOrder(0);
        // The buttons take their places when the form is shown.
        form->Show();
        return result;
    }
};

// The user's click on a radio button, as the button itself handles it.
void click(const TRadioGroup& group, int index) {
    // BM_CLICK makes the button go through a press and a release and notify its parent, so the
    // group learns of it as from the mouse. An index out of range throws from at().
    SendMessageW(group.peer().parts.at(static_cast<std::size_t>(index)), BM_CLICK, 0, 0);
}

// Reads the style as it is now, since the group moves the tab stop between its buttons.
bool tabStop(HWND window) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) != 0;
}

TEST(ApplicationTitle, IsTheProgramNameUpToItsFirstDotWithTheRestInLowerCase) {
    // The folder is dropped and the name cut at its first dot, so "my.prog.exe" gives "my" and
    // ".hidden" nothing. "rivure" stays as it is: the first letter is not raised. The literals are
    // split after the hex escapes because the B and C that follow would be read as more hex
    // digits.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"C:\\PG\\RIVURE\\RIVURE.EXE", "Rivure"},
        {"Z:\\tmp\\my.prog.exe", "my"},
        {"rivure", "rivure"},
        {"C:\\PG\\.hidden", ""},
        // An ANSI name (code page 1252): "ÄBC.EXE".
        {"C:\\\xC4"
         "BC.EXE",
         "\xC3\x84"
         "bc"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(applicationTitle(TFileName(path)), title) << path;
}

TEST_F(Win32Toolkit, RadioGroupRaisesOneClickPerChangeByTheUserAndNoneWhenSet) {
    TRadioGroup* classes = group(12, 0);
    int clicks = 0;
    classes->OnClick = [&](TObject*) { ++clicks; };
    // Set by the program, not the user: the index changes but OnClick stays silent.
    classes->SetItemIndex(3);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(classes->ItemIndex(), 3);

    click(*classes, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(classes->ItemIndex(), 5);
    click(*classes, 5);
    EXPECT_EQ(clicks, 1) << "a click on the checked button changes nothing";
    // The windows' own check marks must agree with ItemIndex: button 5 is checked and the other
    // eleven are not.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(SendMessageW(classes->peer().parts[i], BM_GETCHECK, 0, 0) == BST_CHECKED, i == 5)
            << i;
}

TEST_F(Win32Toolkit, OnlyTheCheckedRadioButtonIsATabStop) {
    TRadioGroup* countries = group(14, 4);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(tabStop(countries->peer().parts[i]), i == 4) << i;
    // The tab stop has to follow the check mark, leaving item 4 and arriving at item 9.
    click(*countries, 9);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(tabStop(countries->peer().parts[i]), i == 9) << i;
    EXPECT_FALSE(tabStop(countries->peer().hwnd)) << "the frame never takes the focus";
}

// Fourteen items in three columns need 14 / 3 rounded up, 5 rows: items 0 to 4, 5 to 9 and 10 to
// 13.
TEST_F(Win32Toolkit, RadioButtonsFillEachColumnFromTopToBottom) {
    TRadioGroup* countries = group(14, 4);
    const std::vector<HWND>& buttons = countries->peer().parts;
    auto place = [&](int i) {
        RECT r{};
        GetWindowRect(buttons[i], &r);
        // A RECT is two points in a row, hence the count of 2. The result is in the form's client
        // coordinates, the same that SetBounds uses.
        MapWindowPoints(nullptr, form->peer().hwnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // 5 rows: Rumania (10) heads the third column, Greece (13) is its fourth.
    EXPECT_EQ(place(10).top, place(0).top);
    EXPECT_EQ(place(13).top, place(3).top);
    // Items 5 and 9 are the first and last of the second column, so they share a left edge.
    EXPECT_EQ(place(5).left, place(9).left);
    EXPECT_LT(place(0).left, place(5).left);
    EXPECT_LT(place(5).left, place(10).left);
    // No button may stick out of the group. Right and bottom lie just outside a button, so they
    // may equal the group's edges, 313 and 113.
    for (int i = 0; i < 14; ++i) {
        const RECT r = place(i);
        EXPECT_GE(r.left, 8) << i;
        EXPECT_LE(r.right, 8 + 305) << i;
        EXPECT_LE(r.bottom, 8 + 105) << i;
    }
}

TEST_F(Win32Toolkit, ListBoxKeepsTheOrderOfAddAndClearingLeavesNoSelection) {
    auto* list = new TListBox(*form);
    list->SetBounds(16, 152, 217, 289);
    list->SetItemHeight(20);
    // "Zulu" before "Alpha" would change places in a sorted list. The third row has letters
    // outside ASCII, to show that UTF-8 goes in and comes out unchanged.
    for (const char* row : {"Zulu", "Alpha", "M\xC3\xBCller \xE2\x82\xAC"})
        list->Items().Add(row);
    EXPECT_EQ(list->Items().Count(), 3);
    EXPECT_EQ(list->Items().Strings(0), "Zulu");
    EXPECT_EQ(list->Items().Strings(2), "M\xC3\xBCller \xE2\x82\xAC");
    EXPECT_EQ(SendMessageW(list->peer().hwnd, LB_GETITEMHEIGHT, 0, 0), 20);
    // A row is selected first, so that the -1 after Clear() comes from the clearing and not from a
    // list that never had a selection.
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->Items().Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Items().Count(), 0);
    list->SetFont({"MS Sans Serif", -13, clBlack, TFontCharset::Ansi});
    EXPECT_EQ(SendMessageW(list->peer().hwnd, LB_GETITEMHEIGHT, 0, 0), 20)
        << "a new font keeps the rows' height";
}

TEST_F(Win32Toolkit, MemoCountsTheLinesOfItsTextNotTheWrappedOnes) {
    auto* memo = new TMemo(*form);
    memo->SetBounds(24, 8, 120, 200);
    memo->SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_EQ(memo->Lines().Count(), 0);
    const std::string longLine(300, 'x');
    // One Add may bring several lines: this text counts as "first", the long line and an empty
    // line after the last break. With "last" that makes four.
    memo->Lines().Add("first\n" + longLine + "\n");
    memo->Lines().Add("last");
    ASSERT_EQ(memo->Lines().Count(), 4);
    EXPECT_EQ(memo->Lines().Strings(0), "first");
    EXPECT_EQ(memo->Lines().Strings(1), longLine);
    EXPECT_EQ(memo->Lines().Strings(2), "");
    EXPECT_EQ(memo->Lines().Strings(3), "last");
    HWND edit = memo->peer().hwnd;
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_WANTRETURN);
    // The edit control counts wrapped rows, and 300 letters cannot fit in a width of 120, so its
    // number is above the memo's four.
    EXPECT_GT(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4) << "the long line wraps";
    memo->Lines().Clear();
    EXPECT_EQ(memo->Lines().Count(), 0);
}

// The help window as the editor makes it: each of its lines is one line of
// the memo, where MS Sans Serif (Wine's, as on Windows) would wrap some.
TEST(HelpWindow, ShowsEveryLineOfTheHelpTextWhole) {
    TApplication application{TFileName("C:\\PG\\RIVURE\\RIVURE.EXE")};
    THelpForm* help = nullptr;
    application.CreateForm(help);
    help->Show();
    // Stops here on a wrong count, since the loop indexes both the memo and HelpText up to
    // HelpTextLines.
    ASSERT_EQ(help->HelpMemo->Lines().Count(), HelpTextLines);
    for (int i = 0; i < HelpTextLines; ++i)
        EXPECT_EQ(help->HelpMemo->Lines().Strings(i), HelpText[static_cast<std::size_t>(i)]) << i;
    bool narrowFace = false;
    for (const wchar_t* face : {L"Arial Narrow", L"Liberation Sans Narrow", L"Nimbus Sans Narrow"})
        narrowFace = narrowFace || win32::installed(face);
    // Whether the lines fit without wrapping depends on a narrow face. The text itself has been
    // compared by now, so the skip leaves out just the check of wrapping.
    if (!narrowFace)
        GTEST_SKIP() << "no narrow face installed";
    // The edit control counts rows after wrapping; a number equal to the text's lines means that
    // none was wrapped.
    EXPECT_EQ(SendMessageW(help->HelpMemo->peer().hwnd, EM_GETLINECOUNT, 0, 0), HelpTextLines);
}

TEST_F(Win32Toolkit, LabelSizesItselfToItsTextWithItsLeftEdgeFixed) {
    auto* label = new TLabel(*form);
    label->SetBounds(312, 192, 9, 20);
    label->SetCaption("0");
    // The width for one digit is the measure; three digits must take more, while left and top keep
    // the values from SetBounds.
    const int narrow = label->Width();
    label->SetCaption("451");
    EXPECT_GT(label->Width(), narrow);
    EXPECT_EQ(label->Left(), 312);
    EXPECT_EQ(label->Top(), 192);
    EXPECT_EQ(label->Caption(), "451");
}

TEST_F(Win32Toolkit, ADisabledButtonRaisesNoClick) {
    auto* button = new TButton(*form);
    button->SetBounds(280, 216, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    HWND window = button->peer().hwnd;
    // This is the notification a button sends its parent when clicked. Sending it straight to the
    // form gets past the system's own blocking of input to a disabled window, so the toolkit's
    // handling is what is tested.
    const auto command = MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED);
    SendMessageW(form->peer().hwnd, WM_COMMAND, command, reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(false);
    SendMessageW(form->peer().hwnd, WM_COMMAND, command, reinterpret_cast<LPARAM>(window));
    // Still 1, the click counted before the button was disabled.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Win32Toolkit, EnterAndKeypadEnterPressTheFocusedButton) {
    auto* button = new TButton(*form);
    button->SetBounds(280, 216, 75, 25);
    button->SetTabOrder(0);
    form->ApplyTabOrder();
    std::vector<bool> pressed;
    button->OnClick = [&](TObject*) { pressed.push_back(true); };
    form->Show();
    SetFocus(button->peer().hwnd);
    ASSERT_EQ(GetFocus(), button->peer().hwnd);
    HWND window = button->peer().hwnd;
    // All three messages are queued before the loop starts and are taken in this order, so both
    // keys are handled before the close.
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
    // Keypad Enter: the same key, marked as an extended key.
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1 | (1 << 24));
    PostMessageW(form->peer().hwnd, WM_CLOSE, 0, 0);
    // Returns because of the WM_CLOSE posted to the form; without it the loop would go on waiting
    // for messages.
    application.Run();
    EXPECT_EQ(pressed.size(), 2u);
}

// What a message box showed, read and answered from another thread while the
// box runs its modal loop.
struct BoxSeen {
    bool found = false;
    std::wstring text;
    // Also false when no box was found, so it means something only together with found.
    bool anyFormEnabled = false;
};

// Must run on a thread of its own, as the one showing the box is held in its modal loop. It tries
// up to 500 times, 10 ms apart, so it gives up after about five seconds with found still false.
BoxSeen answerBox(const wchar_t* title, std::vector<HWND> forms) {
    BoxSeen seen;
    for (int wait = 0; wait < 500 && !seen.found; ++wait) {
        HWND box = FindWindowW(L"#32770", title);
        // Answered once it is up: shown, with its text.
        const std::wstring text = box ? win32::windowText(GetDlgItem(box, 0xFFFF)) : L"";
        if (box && IsWindowVisible(box) && !text.empty()) {
            seen.found = true;
            seen.text = text;
            // Looked at before the box is answered, because the forms are enabled again once it
            // closes.
            for (HWND form : forms)
                seen.anyFormEnabled = seen.anyFormEnabled || IsWindowEnabled(form);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return seen;
}

TEST_F(Win32Toolkit, AnErrorInAHandlerIsShownWithEveryWindowDisabledAndTheLoopGoesOn) {
    TForm* other = nullptr;
    application.CreateForm(other);
    form->Show();
    other->Show();
    const std::vector<HWND> forms{form->peer().hwnd, other->peer().hwnd};
    BoxSeen seen;
    // Started before Dispatch, which does not return until someone has answered the box.
    std::thread answering([&] { seen = answerBox(L"Rivure", forms); });
    application.Dispatch([] { throw std::runtime_error("cannot read C:\\PG\\x"); });
    // Joined before seen is read: the other thread writes it, and the join makes that write
    // complete and visible here.
    answering.join();
    ASSERT_TRUE(seen.found) << "no error box titled Rivure";
    // The box adds a full stop to the exception's message.
    EXPECT_EQ(seen.text, L"cannot read C:\\PG\\x.");
    EXPECT_FALSE(seen.anyFormEnabled) << "a form was usable while the box was open";
    for (HWND window : forms)
        EXPECT_TRUE(IsWindowEnabled(window)) << "enabled again afterwards";

    std::thread empty([&] { seen = answerBox(L"Rivure", forms); });
    // An int is no std::exception and has no message to show, so the box holds the full stop
    // alone.
    application.Dispatch([] { throw 42; });
    empty.join();
    EXPECT_EQ(seen.text, L".");
}

// Halves go away from zero, on both sides: 453 * 144 / 96 = 679.5 gives 680, and -17 * 144 / 96 =
// -25.5 gives -26. Other fractions go to the nearest: 305 at 120 DPI is 381.25, so 381, and -13 is
// -16.25, so -16.
TEST(Scale, MultipliesByDpiOver96RoundingAsDialogUnits) {
    const struct {
        int value, dpi, expected;
    } cases[] = {{640, 96, 640},  {640, 144, 960}, {453, 144, 680}, {305, 120, 381},
                 {-17, 144, -26}, {-13, 120, -16}, {25, 192, 50},   {0, 144, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(win32::scaled(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(WorkArea, TakesTheCentreOrTheWantedPlaceMovedTheLeastOntoIt) {
    // The primary monitor is the one that holds the point 0, 0.
    HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    const RECT area = info.rcWork;
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    // The places are worked out from the real work area, so the cases hold on any screen size.
    // Wanted 40 px from the right edge, a window 100 wide would stick out by 60 and is moved left
    // by just that. In the last case the width is 1 px too large, so the left edges meet, while
    // the height fits and the wanted top stays.
    const struct {
        std::optional<POINT> wanted;
        SIZE size;
        POINT expected;
    } cases[] = {
        {std::nullopt, {100, 50}, {area.left + (width - 100) / 2, area.top + (height - 50) / 2}},
        {POINT{area.left + 10, area.top + 20}, {100, 50}, {area.left + 10, area.top + 20}},
        {POINT{area.right - 40, area.bottom - 10}, {100, 50}, {area.right - 100, area.bottom - 50}},
        {POINT{area.left - 30, area.top - 5}, {100, 50}, {area.left, area.top}},
        // Larger than the area: its top left corner is the area's.
        {std::nullopt, {width + 20, height + 20}, {area.left, area.top}},
        {POINT{area.left + 5, area.top + 5}, {width + 1, 10}, {area.left, area.top + 5}},
    };
    for (const auto& c : cases) {
        const POINT place = win32::placeOnWorkArea(monitor, c.wanted, c.size);
        EXPECT_EQ(place.x, c.expected.x) << c.size.cx << " x " << c.size.cy;
        EXPECT_EQ(place.y, c.expected.y) << c.size.cx << " x " << c.size.cy;
    }
}

// The client area holds the design (the outer size less 4-px borders and a
// 19-px caption) whatever the frame.
TEST_F(Win32Toolkit, FormsClientAreaHoldsTheDesignAtEveryDpi) {
    for (const int dpi : {96, 120, 144, 192}) {
        const SIZE outer = win32::outerSize(form->peer().hwnd, 640, 480, dpi);
        RECT frame{0, 0, 0, 0};
        // Adjusting an empty rectangle leaves the thickness of the frame alone, as its width and
        // height.
        AdjustWindowRectEx(
            &frame, static_cast<DWORD>(GetWindowLongPtrW(form->peer().hwnd, GWL_STYLE)), FALSE,
            static_cast<DWORD>(GetWindowLongPtrW(form->peer().hwnd, GWL_EXSTYLE)));
        EXPECT_GE(outer.cx, win32::scaled(640, dpi)) << dpi;
        EXPECT_GE(outer.cy, win32::scaled(480, dpi)) << dpi;
        // AdjustWindowRectEx is not told a DPI, so its frame is compared only at the DPI the
        // window really has.
        if (dpi == win32::dpiOf(form->peer().hwnd)) {
            // 632 is 640 less two borders of 4, and 453 is 480 less the same borders and the
            // caption of 19.
            EXPECT_GE(outer.cx - (frame.right - frame.left), win32::scaled(632, dpi));
            EXPECT_GE(outer.cy - (frame.bottom - frame.top), win32::scaled(453, dpi));
        }
    }
}

// Moved to a monitor of another DPI: every control and font scaled again
// from the values given at 96 DPI; the toolkit's own values stay those.
TEST_F(Win32Toolkit, AChangeOfDpiScalesTheControlsAndTheirFontsAgain) {
    // Set on the form before the button exists; the button is given no font of its own, and its
    // height is checked against this -17 at the end.
    form->SetFont({"MS Sans Serif", -17, clBlack, TFontCharset::Ansi});
    auto* button = new TButton(*form);
    button->SetBounds(280, 216, 75, 25);
    auto* label = new TLabel(*form);
    label->SetBounds(312, 192, 9, 20);
    label->SetCaption("Slots Available:");
    auto* list = new TListBox(*form);
    list->SetBounds(16, 152, 217, 289);
    list->SetItemHeight(20);
    form->SetBounds(159, 124, 640, 480);
    const int before = win32::dpiOf(form->peer().hwnd);
    // Must differ from the present DPI, or nothing would change: 144, or 192 on a screen already
    // at 144.
    const int dpi = before == 144 ? 192 : 144;
    const int labelHeight = label->Height();

    // With WM_DPICHANGED the system passes a suggested window rectangle, and the new DPI twice,
    // for x and for y.
    RECT suggested{10, 20, 10 + win32::scaled(640, dpi), 20 + win32::scaled(480, dpi)};
    SendMessageW(form->peer().hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));

    RECT bounds{};
    GetWindowRect(button->peer().hwnd, &bounds);
    MapWindowPoints(nullptr, form->peer().hwnd, reinterpret_cast<POINT*>(&bounds), 2);
    // At 144 DPI the button is expected at 420, 324 with a size of 113 by 38, from 112.5 and 37.5
    // rounded up.
    EXPECT_EQ(bounds.left, win32::scaled(280, dpi));
    EXPECT_EQ(bounds.top, win32::scaled(216, dpi));
    EXPECT_EQ(bounds.right - bounds.left, win32::scaled(75, dpi));
    EXPECT_EQ(bounds.bottom - bounds.top, win32::scaled(25, dpi));
    // The toolkit's own properties go on answering in 96 DPI values, so a second change would not
    // scale them twice.
    EXPECT_EQ(button->Left(), 280);
    EXPECT_EQ(button->Width(), 75);
    EXPECT_EQ(label->Left(), 312);
    // Height() is in 96 DPI units, so each height is multiplied by its DPI to compare real sizes.
    // A label staying at 20 units from 96 to 144 DPI compares 2880 with 1920.
    EXPECT_GT(label->Height() * dpi, labelHeight * before) << "the label's font grew";
    EXPECT_EQ(SendMessageW(list->peer().hwnd, LB_GETITEMHEIGHT, 0, 0), win32::scaled(20, dpi));

    LOGFONTW font{};
    const auto handle =
        reinterpret_cast<HFONT>(SendMessageW(button->peer().hwnd, WM_GETFONT, 0, 0));
    // GetObjectW gives the number of bytes it filled in; anything else means there is no usable
    // font handle to read.
    ASSERT_EQ(GetObjectW(handle, sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, win32::scaled(-17, dpi));

    RECT window{};
    GetWindowRect(form->peer().hwnd, &window);
    // The place comes from the suggested rectangle, while the size has to be the one outerSize
    // works out.
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 20);
    const SIZE outer = win32::outerSize(form->peer().hwnd, 640, 480, dpi);
    EXPECT_EQ(window.right - window.left, outer.cx);
    EXPECT_EQ(window.bottom - window.top, outer.cy);
}

TEST(AnsiNames, AreTakenOnlyWhenTheCodePageHoldsEveryCharacter) {
    std::string ansi;
    EXPECT_TRUE(win32::toAnsi(L"C:\\PG\\drav.TXT", ansi));
    EXPECT_EQ(ansi, "C:\\PG\\drav.TXT");
    // Which characters fit depends on the system's ANSI code page, so these cases run just where
    // it is 1252.
    if (GetACP() == 1252) {
        EXPECT_TRUE(win32::toAnsi(L"C:\\PG\\m\u00FCller.TXT", ansi));
        EXPECT_EQ(ansi, "C:\\PG\\m\xFCller.TXT");
        // Best fit would make "Lodz.TXT" of it, another file.
        EXPECT_FALSE(win32::toAnsi(L"C:\\PG\\\u0141\u00F3d\u017A.TXT", ansi));
        // This character has no place in code page 1252, so the name is refused.
        EXPECT_FALSE(win32::toAnsi(L"C:\\PG\\\u4E2D.TXT", ansi));
    }
}

TEST(Texts, AreUtf8AndFallBackToTheAnsiCodePage) {
    EXPECT_EQ(win32::wide("M\xC3\xBCller"), L"M\u00FCller");
    if (GetACP() == 1252) {
        // The byte 0xFC cannot occur in UTF-8, so the text is read in the ANSI code page, where it
        // is the same letter as above.
        EXPECT_EQ(win32::wide("M\xFCller"), L"M\u00FCller");
    }
    // The other way the result is UTF-8 whatever the code page: the euro sign becomes three bytes.
    EXPECT_EQ(win32::utf8(L"\u20AC"), "\xE2\x82\xAC");
}

} // namespace
