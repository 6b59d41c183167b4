// The number fields' rules as the user meets them: stepping, typing,
// pasting, clamping on leaving, and the change notices.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/form_layout.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using editor::NumberField;
using win32_window::ControlId;
using win32_window::Wide;

// ---- Number fields ----------------------------------------------------------

enum class StepBy { UpKey, DownKey, PageUpKey, PageDownKey, UpArrow, DownArrow };
struct StepCase {
    const char* name;
    int field;
    const char* start;
    StepBy by;
    int times;
    const char* after;
};

class StepTest : public Win32WindowTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StepsByOneWithinTheRange) {
    const StepCase& c = GetParam();
    SetText(c.field, c.start);
    const HWND edit = Edit(c.field);
    SetFocus(edit);
    for (int time = 0; time < c.times; ++time) {
        switch (c.by) {
            case StepBy::UpKey:
            case StepBy::DownKey:
                Key(WM_KEYDOWN, c.by == StepBy::UpKey ? VK_UP : VK_DOWN);
                break;
            case StepBy::PageUpKey:
            case StepBy::PageDownKey:
                Key(WM_KEYDOWN, c.by == StepBy::PageUpKey ? VK_PRIOR : VK_NEXT);
                break;
            case StepBy::UpArrow:
            case StepBy::DownArrow:
                ClickArrow(c.field, c.by == StepBy::UpArrow);
                break;
        }
    }
    EXPECT_EQ(FieldText(c.field), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(StepCase{"UpKey", 1, "0", StepBy::UpKey, 1, "1"},
                      StepCase{"UpKeyThreeTimes", 1, "0", StepBy::UpKey, 3, "3"},
                      StepCase{"DownKeyAtTheMinimum", 1, "0", StepBy::DownKey, 1, "0"},
                      StepCase{"UpKeyAtTheMaximum", 1, "65535", StepBy::UpKey, 1, "65535"},
                      StepCase{"UpKeyFromAnEmptyText", 2, "", StepBy::UpKey, 1, "1"},
                      StepCase{"DownKeyFromAboveTheRange", 4, "30", StepBy::DownKey, 1, "21"},
                      StepCase{"UpArrow", 4, "20", StepBy::UpArrow, 1, "21"},
                      StepCase{"UpArrowAtTheMaximum", 4, "21", StepBy::UpArrow, 1, "21"},
                      StepCase{"DownArrowThreeTimes", 7, "500", StepBy::DownArrow, 3, "497"},
                      StepCase{"UpArrowThreeTimes", 7, "500", StepBy::UpArrow, 3, "503"},
                      StepCase{"DownArrowAtTheMinimum", 7, "0", StepBy::DownArrow, 1, "0"},
                      // Only the arrows step: page keys leave the field as it is.
                      StepCase{"PageUpKey", 7, "500", StepBy::PageUpKey, 1, "500"},
                      StepCase{"PageDownKey", 7, "500", StepBy::PageDownKey, 1, "500"}),
    [](const ::testing::TestParamInfo<StepCase>& row) { return std::string(row.param.name); });

struct TypingCase {
    const char* name;
    int field;
    const char* typed;
    const char* shown;
    const char* afterLeaving;
};

class TypingTest : public Win32WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, KeepsToIntegerSpellingsAndClampsOnLeaving) {
    const TypingCase& c = GetParam();
    Type(c.field, c.typed);
    EXPECT_EQ(FieldText(c.field), c.shown);
    Leave();
    EXPECT_EQ(FieldText(c.field), c.afterLeaving);
}

INSTANTIATE_TEST_SUITE_P(
    Typing, TypingTest,
    ::testing::Values(TypingCase{"Digits", 1, "123", "123", "123"},
                      TypingCase{"LettersDropped", 1, "1a2b", "12", "12"},
                      TypingCase{"FullWidthDigitsDropped", 1, "１2", "2", "2"},
                      TypingCase{"ALoneMinus", 1, "-", "-", "0"},
                      TypingCase{"MinusOnlyInFront", 1, "4-5", "45", "45"},
                      TypingCase{"BelowTheMinimum", 2, "-7", "-7", "0"},
                      TypingCase{"AboveTheMaximum", 3, "70000", "70000", "65535"},
                      TypingCase{"TooLongForAnInteger", 5, "99999999999", "99999999999", "65535"},
                      TypingCase{"Erased", 6, "", "", "0"},
                      TypingCase{"SelectorAboveItsRange", 4, "30", "30", "21"}),
    [](const ::testing::TestParamInfo<TypingCase>& row) { return std::string(row.param.name); });

// One test for the whole table: the clipboard is the desktop's, and the
// tests run side by side in separate processes.
TEST_F(Win32WindowTest, PastingKeepsToIntegerSpellings) {
    struct PasteCase {
        const char* pasted;
        bool wholeTextSelected;  // otherwise the caret stands after "12"
        const char* shown;
    };
    const PasteCase cases[] = {
        {"34", false, "1234"}, {"3x", false, "12"},      {"-", false, "12"},
        {"-8", true, "-8"},    {"5\r\n6", false, "125"}, {"３", true, "12"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.pasted);
        SetText(1, "12");
        SetFocus(Edit(1));
        if (c.wholeTextSelected) {
            SendMessageW(Edit(1), EM_SETSEL, 0, -1);
        } else {
            SendMessageW(Edit(1), EM_SETSEL, 2, 2);
        }
        ASSERT_TRUE(PutOnClipboard(form->Handle(), Wide(c.pasted)));
        SendMessageW(Edit(1), WM_PASTE, 0, 0);
        EXPECT_EQ(FieldText(1), c.shown);
    }
}

TEST_F(Win32WindowTest, ATextThatCannotBeTypedCannotBeSetEither) {
    SetText(3, "42");
    for (const char* text : {"abc", "4 2", "+1", "１"}) {
        SetText(3, text);
        EXPECT_EQ(FieldText(3), "42") << text;
    }
}

TEST_F(Win32WindowTest, EveryChangeOfTheTextIsNoticedAndTheSameTextIsNot) {
    const ChangeNotices notices;
    form->SetFieldText(NumberField::CSpinEdit1, "0");  // what it shows
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 0);
    form->SetFieldText(NumberField::CSpinEdit1, "65535");
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 1);
    SetFocus(Edit(1));
    SendMessageW(Edit(1), WM_KEYDOWN, VK_UP, 0);  // already at the maximum
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 1);
    SendMessageW(Edit(1), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 2);
    SendMessageW(Edit(1), EM_SETSEL, 5, 5);
    SendMessageW(Edit(1), WM_CHAR, L'x', 1);  // refused
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 2);
    SendMessageW(Edit(1), WM_CHAR, L'9', 1);
    EXPECT_EQ(FieldText(1), "655349");
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 3);
    Leave();
    EXPECT_EQ(FieldText(1), "65535");
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 4);
    SetFocus(Edit(1));
    Leave();  // in range: nothing to change
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 4);
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit2), 0);
}

TEST_F(Win32WindowTest, ThirtyTypedIntoTheSelectorIsTwentyOneOnceAButtonIsClicked) {
    Type(4, "30");
    EXPECT_EQ(FieldText(4), "30");
    Click(ControlId("Button2"));
    EXPECT_EQ(FieldText(4), "21");
}

}  // namespace
}  // namespace win32_window_tests
