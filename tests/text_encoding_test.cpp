// The UTF-8 and UTF-16 conversions every text and path to Windows and from
// the registry goes through.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "editor/text_encoding.h"

namespace {

using editor::NextCodePoint;
using editor::Utf16FromUtf8;
using editor::Utf8;
using editor::Utf8FromUtf16;
using editor::Wide;

struct RoundTripCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Each row shows as its name.
void PrintTo(const RoundTripCase& row, std::ostream* out) {
    *out << row.name;
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, EachWayGivesTheOther) {
    EXPECT_EQ(Utf16FromUtf8(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(Utf8FromUtf16(GetParam().utf16), GetParam().utf8);
    const std::wstring wide = Wide(GetParam().utf8);
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), GetParam().utf16);
    EXPECT_EQ(Utf8(wide), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RoundTripTest,
    testing::Values(RoundTripCase{"Empty", "", u""},
                    RoundTripCase{"Ascii", "C:\\Games\\a.QXD", u"C:\\Games\\a.QXD"},
                    RoundTripCase{"TwoBytes", "\u00E9\u07FF", u"\u00E9\u07FF"},
                    RoundTripCase{"ThreeBytes", "\u0800ヌビラカ\uFFFF", u"\u0800ヌビラカ\uFFFF"},
                    RoundTripCase{"HalfWidthKana", "ｾｰﾌﾞ", u"ｾｰﾌﾞ"},
                    RoundTripCase{"FourBytes", "\U00010000\U0010FFFF", u"\U00010000\U0010FFFF"},
                    RoundTripCase{"AZeroInside", std::string("a\0b", 3),
                                  std::u16string(u"a\0b", 3)}),
    [](const testing::TestParamInfo<RoundTripCase>& row) { return std::string(row.param.name); });

TEST(Utf16Test, SurrogatePairsBecomeOneCharacter) {
    EXPECT_EQ(Utf8FromUtf16(u"C:\\\U0001F600\u30CC"), "C:\\😀ヌ");
    EXPECT_EQ(Utf16FromUtf8("C:\\😀ヌ"), u"C:\\\U0001F600\u30CC");
}

TEST(Utf16Test, LoneSurrogatesAndMalformedBytesBecomeTheReplacementCharacter) {
    const char16_t lowFirst[] = {0xDE00, 0xD83D, u'a', 0};
    EXPECT_EQ(Utf8FromUtf16(lowFirst), "\uFFFD\uFFFDa");
    const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(Utf8FromUtf16(highAtEnd), "a\uFFFD");
    // A lead byte without its trail, an encoded surrogate, an overlong slash.
    EXPECT_EQ(Utf16FromUtf8("\xe3\x81"
                            "a"),
              u"\uFFFD\uFFFDa");
    EXPECT_EQ(Utf16FromUtf8("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf16FromUtf8("\xc0\xaf"), u"\uFFFD\uFFFD");
}

struct DecodeCase {
    const char* name;
    std::string text;
    char32_t code;
    std::size_t length;  // the bytes it moves past
};

// Each row shows as its name.
void PrintTo(const DecodeCase& row, std::ostream* out) {
    *out << row.name;
}

class NextCodePointTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(NextCodePointTest, ReadsOneCodePointOrOneMalformedByte) {
    std::size_t at = 0;
    EXPECT_EQ(NextCodePoint(GetParam().text, at), GetParam().code);
    EXPECT_EQ(at, GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, NextCodePointTest,
    testing::Values(DecodeCase{"Ascii", "ab", U'a', 1}, DecodeCase{"TwoBytes", "\u00E9", 0xE9, 2},
                    DecodeCase{"ThreeBytes", "ヌ", 0x30CC, 3},
                    DecodeCase{"FourBytes", "\U0010FFFF", 0x10FFFF, 4},
                    DecodeCase{"ALoneTrailByte", "\x80", 0xFFFD, 1},
                    DecodeCase{"AnInvalidLead", "\xff", 0xFFFD, 1},
                    DecodeCase{"OverlongThreeBytes", "\xe0\x80\xaf", 0xFFFD, 1},
                    DecodeCase{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", 0xFFFD, 1},
                    DecodeCase{"CutShortAtTheEnd", "\xf0\x9f\x98", 0xFFFD, 1},
                    DecodeCase{"ATrailMissingBeforeAscii",
                               "\xe3\x81"
                               "a",
                               0xFFFD, 1}),
    [](const testing::TestParamInfo<DecodeCase>& row) { return std::string(row.param.name); });

TEST(NextCodePoint, NeverReadsPastTheEndOfItsText) {
    // The whole sequence is in memory, but the text ends before its last byte.
    const char bytes[] = "\xf0\x9f\x98\x80";
    const std::string_view text(bytes, 3);
    std::size_t at = 0;
    EXPECT_EQ(NextCodePoint(text, at), 0xFFFDu);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(Utf16FromUtf8(text), u"\uFFFD\uFFFD\uFFFD");
}

}  // namespace
