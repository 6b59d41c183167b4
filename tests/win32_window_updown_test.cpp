// What other programs read from the number fields' up-downs: the field's
// range and its value. The arrows still step by the field's own rules, at
// the ends of the range too.
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/form_layout.h"
#include "tests/win32_window_test.h"

namespace win32_window_tests {
namespace {

struct Range {
    int low, high;
    bool operator==(const Range&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Range& r) {
    return out << r.low << "-" << r.high;
}

class UpDownTest : public Win32WindowTest {
protected:
    HWND UpDown(int number) const { return form->Field(FieldOf(number)).UpDown(); }
    void SetFieldText(int number, const std::string& text) {
        SetText(number, text);
        fixture::Pump();
    }
    Range RangeOf(int number) const {
        Range range{-1, -1};
        SendMessageW(UpDown(number), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&range.low),
                     reinterpret_cast<LPARAM>(&range.high));
        return range;
    }
    int PositionOf(int number) const {
        return static_cast<int>(SendMessageW(UpDown(number), UDM_GETPOS32, 0, 0));
    }
    void Click(int number, bool up) {
        ClickArrow(number, up);
        fixture::Pump();
    }
};

TEST_F(UpDownTest, EachReportsItsFieldsRangeAndValue) {
    for (int number = 1; number <= editor::NumberFieldCount; ++number) {
        const editor::NumberRange range =
            editor::LayoutOf(static_cast<editor::NumberField>(number - 1)).Range;
        EXPECT_EQ(RangeOf(number), (Range{range.Minimum, range.Maximum})) << "field " << number;
        EXPECT_EQ(PositionOf(number), 0) << "field " << number;
    }
    EXPECT_EQ(RangeOf(1), (Range{0, 65535}));
    EXPECT_EQ(RangeOf(4), (Range{0, 21}));
}

struct ValueCase {
    const char* name;
    int field;
    const char* text;
    int position;
};

class UpDownValueTest : public UpDownTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(UpDownValueTest, ThePositionFollowsTheText) {
    const ValueCase& c = GetParam();
    SetFieldText(c.field, "7");
    SetFieldText(c.field, c.text);
    EXPECT_EQ(PositionOf(c.field), c.position);
}

INSTANTIATE_TEST_SUITE_P(Values, UpDownValueTest,
                         ::testing::Values(ValueCase{"InRange", 1, "3850", 3850},
                                           ValueCase{"TheMaximum", 2, "65535", 65535},
                                           // A text typed but not yet left: the nearest end.
                                           ValueCase{"AboveTheRange", 4, "30", 21},
                                           ValueCase{"BelowTheRange", 5, "-4", 0},
                                           // An unreadable text reads as the minimum.
                                           ValueCase{"Empty", 6, "", 0},
                                           ValueCase{"AMinusAlone", 7, "-", 0}),
                         [](const ::testing::TestParamInfo<ValueCase>& row) {
                             return std::string(row.param.name);
                         });

struct EndCase {
    const char* name;
    int field;
    const char* start;
    bool up;
    const char* after;
};

class UpDownEndTest : public UpDownTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(UpDownEndTest, TheArrowsStepByTheFieldsRulesAtTheEnds) {
    const EndCase& c = GetParam();
    SetFieldText(c.field, c.start);
    Click(c.field, c.up);
    EXPECT_EQ(FieldText(c.field), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UpDownEndTest,
    ::testing::Values(EndCase{"UpAboveTheRange", 4, "30", true, "21"},
                      EndCase{"DownAboveTheRange", 4, "30", false, "21"},
                      EndCase{"DownBelowTheRange", 1, "-5", false, "0"},
                      EndCase{"UpFromTheMinimum", 1, "0", true, "1"},
                      EndCase{"DownFromTheMaximum", 1, "65535", false, "65534"},
                      EndCase{"UpAtTheMaximum", 3, "65535", true, "65535"}),
    [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace win32_window_tests
