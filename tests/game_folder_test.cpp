// The game folder's rules on every platform: the length counted as code page
// 932 counts it, and reading a Wine user.reg text.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "editor/game_folder.h"

namespace {

// Each row of a table is named by its `name`.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

using editor::Cp932Length;
using editor::UsableFolder;

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct LengthCase {
    const char* name;
    std::string text;
    int bytes;
};

void PrintTo(const LengthCase& row, std::ostream* os) {
    *os << row.name;
}

class Cp932LengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(Cp932LengthTest, CountsOneByteForAsciiAndHalfWidthKanaTwoOtherwise) {
    EXPECT_EQ(Cp932Length(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932LengthTest,
    testing::Values(LengthCase{"empty", "", 0}, LengthCase{"ascii", "C:\\Games", 8},
                    LengthCase{"katakana", "ヌビラカ", 8}, LengthCase{"half_width_kana", "ｱｲｳ", 3},
                    LengthCase{"just_below_half_width", "｠", 2},   // U+FF60
                    LengthCase{"first_half_width", "｡", 1},         // U+FF61
                    LengthCase{"last_half_width", "ﾟ", 1},          // U+FF9F
                    LengthCase{"just_above_half_width", "ﾠ", 2},  // U+FFA0
                    LengthCase{"latin_letter", "é", 2}, LengthCase{"beyond_the_bmp", "😀", 2},
                    LengthCase{"mixed", "C:\\ゲーム\\ｾｰﾌﾞ", 3 + 6 + 1 + 4},
                    LengthCase{"malformed_byte", "a\xff", 3}),
    RowName<LengthCase>);

struct UsableCase {
    const char* name;
    std::optional<std::string> value;
    std::optional<std::string> folder;
};

void PrintTo(const UsableCase& row, std::ostream* os) {
    *os << row.name;
}

class UsableFolderTest : public testing::TestWithParam<UsableCase> {};

TEST_P(UsableFolderTest, KeepsWhatFitsTheBufferWithItsZero) {
    EXPECT_EQ(UsableFolder(GetParam().value), GetParam().folder);
}

const std::string Ascii259 = "C:\\" + std::string(256, 'a');
const std::string Kana259 = "C:\\" + Repeat("ゲ", 128);
const std::string HalfWidth259 = "C:\\" + Repeat("ｱ", 256);

INSTANTIATE_TEST_SUITE_P(
    Values, UsableFolderTest,
    testing::Values(UsableCase{"none", std::nullopt, std::nullopt},
                    UsableCase{"empty", "", std::nullopt},
                    UsableCase{"plain", "C:\\Games", "C:\\Games"},
                    UsableCase{"ascii_259_bytes", Ascii259, Ascii259},
                    UsableCase{"ascii_260_bytes", Ascii259 + "a", std::nullopt},
                    UsableCase{"kana_259_bytes", Kana259, Kana259},
                    UsableCase{"kana_260_bytes", Kana259 + "a", std::nullopt},
                    UsableCase{"kana_261_bytes", Kana259 + "ゲ", std::nullopt},
                    // Three UTF-8 bytes each, one in code page 932.
                    UsableCase{"half_width_259_bytes", HalfWidth259, HalfWidth259},
                    UsableCase{"half_width_260_bytes", HalfWidth259 + "ｱ", std::nullopt},
                    UsableCase{"ends_at_its_zero", std::string("C:\\a\0b", 6), "C:\\a"},
                    UsableCase{"long_text_after_the_zero",
                               std::string("C:\\a\0", 5) + std::string(300, 'b'), "C:\\a"},
                    UsableCase{"zero_first", std::string("\0C:\\a", 5), std::nullopt}),
    RowName<UsableCase>);

// A user.reg as Wine writes it, with another key's default value before the game's.
const std::string Header =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Control Panel\\\\Desktop] 1700000000\n"
    "#time=1d9f0a3b2c4d5e6\n"
    "@=\"C:\\\\wrong\"\n"
    "\n";

// The game's key as Wine writes it: ヌビラカ as UTF-16 escapes.
const std::string GameKey = "[Software\\\\Marevolta\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1700000001\n";

struct UserRegCase {
    const char* name;
    std::string userReg;
    std::optional<std::string> value;
};

void PrintTo(const UserRegCase& row, std::ostream* os) {
    *os << row.name;
}

class DefaultValueTest : public testing::TestWithParam<UserRegCase> {};

TEST_P(DefaultValueTest, ReadsTheGameKeysDefaultValue) {
    EXPECT_EQ(editor::wine_registry::DefaultValue(GetParam().userReg, editor::GameRegistryKey),
              GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    UserReg, DefaultValueTest,
    testing::Values(
        UserRegCase{"plain", Header + GameKey + "@=\"C:\\\\Games\\\\Nubiraka\"\n",
                    "C:\\Games\\Nubiraka"},
        UserRegCase{
            "other_values_and_comments_first",
            Header + GameKey + "#time=1d9\n\"InstallPath\"=\"C:\\\\wrong\"\n@=\"C:\\\\Games\"\n",
            "C:\\Games"},
        UserRegCase{"key_in_another_case",
                    Header + "[software\\\\MAREVOLTA\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1\n" +
                        "@=\"C:\\\\Games\"\n",
                    "C:\\Games"},
        UserRegCase{"key_written_unescaped",
                    Header + "[Software\\\\Marevolta\\\\ヌビラカ] 1\n@=\"C:\\\\Games\"\n",
                    "C:\\Games"},
        UserRegCase{"expandable_string", Header + GameKey + "@=str(2):\"%HOME%\\\\Games\"\n",
                    "%HOME%\\Games"},
        UserRegCase{"japanese_folder", Header + GameKey + "@=\"c:\\\\\\x30b2\\x30fc\\x30e0\"\n",
                    "c:\\ゲーム"},
        UserRegCase{"four_hex_digits_before_a_hex_digit",
                    Header + GameKey + "@=\"C:\\\\\\x00e9b\"\n", "C:\\éb"},
        UserRegCase{"fewer_hex_digits_before_another_character",
                    Header + GameKey + "@=\"C:\\\\\\xe9\\\\x\"\n", "C:\\é\\x"},
        UserRegCase{"surrogate_pair", Header + GameKey + "@=\"C:\\\\\\xd83d\\xde00\"\n", "C:\\😀"},
        UserRegCase{"lone_surrogate", Header + GameKey + "@=\"C:\\\\\\xd83dx\"\n", "C:\\\uFFFDx"},
        UserRegCase{"octal_escapes", Header + GameKey + "@=\"C:\\\\\\101\\0627\"\n", "C:\\A27"},
        UserRegCase{"control_and_quote_escapes",
                    Header + GameKey + "@=\"a\\tb\\nc\\\"d\\\\e\\[f\\]\"\n", "a\tb\nc\"d\\e[f]"},
        UserRegCase{"crlf_lines", Header + GameKey + "@=\"C:\\\\Games\"\r\n", "C:\\Games"},
        UserRegCase{"no_key", Header, std::nullopt},
        UserRegCase{"longer_key_name",
                    Header + "[Software\\\\Marevolta\\\\\\x30cc\\x30d3\\x30e9\\x30ab2] 1\n" +
                        "@=\"C:\\\\Games\"\n",
                    std::nullopt},
        UserRegCase{"key_without_default_value", Header + GameKey + "\"Path\"=\"C:\\\\Games\"\n",
                    std::nullopt},
        UserRegCase{"default_value_of_the_next_key",
                    Header + GameKey + "\n[Software\\\\Other] 1\n@=\"C:\\\\Games\"\n",
                    std::nullopt},
        UserRegCase{"dword", Header + GameKey + "@=dword:00000001\n", std::nullopt},
        UserRegCase{"hex_value", Header + GameKey + "@=hex(2):43,00,3a,00\n", std::nullopt},
        UserRegCase{"multi_string", Header + GameKey + "@=str(7):\"C:\\\\Games\"\n", std::nullopt},
        UserRegCase{"unterminated_string", Header + GameKey + "@=\"C:\\\\Games\n", std::nullopt},
        UserRegCase{"escape_at_the_end", Header + GameKey + "@=\"C:\\", std::nullopt},
        UserRegCase{"empty_string", Header + GameKey + "@=\"\"\n", ""},
        UserRegCase{"empty_file", "", std::nullopt}),
    RowName<UserRegCase>);

// user.reg texts are passed over fast when they cannot hold the key; wherever
// the key stands after near-misses of its name, in any case, it is still found.
TEST(DefaultValueSearchTest, TheKeyIsFoundAfterAnyNearMiss) {
    const std::string nearMisses = "[Marevolt] [arevolta] [MAREVOLTx] [mArEvOl Ta] [Marevolt\n";
    for (const char* spelling : {"Marevolta", "MAREVOLTA", "mArEvOlTa"}) {
        for (std::size_t cut = 0; cut <= nearMisses.size(); ++cut) {
            SCOPED_TRACE(std::string(spelling) + " after " + std::to_string(cut) + " bytes");
            const std::string userReg = Header + nearMisses.substr(0, cut) + "\n[Software\\\\" +
                                        spelling + "\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1\n" +
                                        "@=\"C:\\\\Games\"\n";
            EXPECT_EQ(editor::wine_registry::DefaultValue(userReg, editor::GameRegistryKey),
                      "C:\\Games");
        }
    }
}

}  // namespace
