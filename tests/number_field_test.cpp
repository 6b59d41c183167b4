// The number field's rules, shared by both windows.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "editor/number_field.h"

namespace {

using editor::NumberRange;

constexpr NumberRange Selector{0, 21};

TEST(NumberField, ReadsOnlyPlainIntegers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const std::string longRun(400, '9');
    const Case cases[] = {
        {"0", 0},
        {"21", 21},
        {"-7", -7},
        {"007", 7},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+3", std::nullopt},
        {" 3", std::nullopt},
        {"3 ", std::nullopt},
        {"1a", std::nullopt},
        {"１2", std::nullopt},
        {"4-5", std::nullopt},
        // Past the int's range: its edge on that side, however many digits.
        {"99999999999", INT_MAX},
        {"2147483648", INT_MAX},
        {"2147483647", INT_MAX},
        {"-99999999999", INT_MIN},
        {longRun.c_str(), INT_MAX},
        {"0000000000000000000042", 42},
        {"99999999999a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::IntegerIn(c.text), c.value) << c.text;
}

TEST(NumberField, TypingKeepsAMinusInFrontAndAsciiDigits) {
    for (const char* kept : {"", "-", "12", "-12", "0"})
        EXPECT_TRUE(editor::MayBeTyped(kept)) << kept;
    for (const char* dropped : {"1a", "４", "4-", "--1", "+1", " 1"}) {
        EXPECT_FALSE(editor::MayBeTyped(dropped)) << dropped;
    }
}

TEST(NumberField, SettingSteppingAndLeavingBringTheValueIntoRange) {
    EXPECT_EQ(editor::TextOf(30, Selector), "21");
    EXPECT_EQ(editor::TextOf(-5, Selector), "0");
    EXPECT_EQ(editor::TextOf(7, Selector), "7");

    EXPECT_EQ(editor::SteppedText("20", 1, Selector), "21");
    EXPECT_EQ(editor::SteppedText("21", 1, Selector), "21");
    EXPECT_EQ(editor::SteppedText("0", -1, Selector), "0");
    EXPECT_EQ(editor::SteppedText("30", -1, Selector), "21");  // from out of range, into it
    EXPECT_EQ(editor::SteppedText("", 1, Selector), "1");      // unreadable: from the minimum
    EXPECT_EQ(editor::SteppedText(std::to_string(INT_MAX), 1, {0, INT_MAX}),
              std::to_string(INT_MAX));

    EXPECT_EQ(editor::LeftText("30", Selector), "21");
    EXPECT_EQ(editor::LeftText("-", Selector), "0");
    EXPECT_EQ(editor::LeftText("", Selector), "0");
    EXPECT_EQ(editor::LeftText("65536", {0, 65535}), "65535");
    EXPECT_EQ(editor::LeftText("99999999999", {0, 65535}), "65535");
    EXPECT_EQ(editor::LeftText("99999999999", Selector), "21");
    EXPECT_EQ(editor::LeftText("-99999999999", Selector), "0");
    EXPECT_EQ(editor::SteppedText("99999999999", -1, Selector), "21");
}

TEST(NumberField, SettingTheTextItShowsPutsNothingInTheControl) {
    std::vector<std::string> shown;
    const auto show = [&](const std::string& text) { shown.push_back(text); };
    editor::SetChangedText("12", "12", show);
    EXPECT_TRUE(shown.empty());
    editor::SetChangedText("12", "120", show);
    editor::SetChangedText("", "0", show);
    editor::SetChangedText("0", "", show);
    EXPECT_EQ(shown, (std::vector<std::string>{"120", "0", ""}));
}

}  // namespace
