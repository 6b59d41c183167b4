// The game's folder as read from the registry: each case writes the default
// value of a key of its own under HKEY_CURRENT_USER and reads it back.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/game_folder.h"
#include "editor/text_encoding.h"

namespace {

// Each row of a table is named by its `name`.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

using editor::Utf8;
using editor::Wide;

std::string Variable(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? Utf8({value, length}) : std::string();
}

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The bytes of a string value: its UTF-16 text, with or without the terminating zero.
std::vector<BYTE> StringData(std::string_view utf8, bool withZero) {
    std::wstring text = Wide(utf8);
    if (withZero) text += L'\0';
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    return {bytes, bytes + text.size() * sizeof(wchar_t)};
}

// This process's open handles, counted by asking after every handle value
// a test process could hold. (The system's handle list would be the plain
// way, but under Wine 8 reading it while other Wine programs start or end
// crashes the Wine server; the process's own handle count reads 0 there.)
long OpenHandles() {
    constexpr ULONG_PTR LastProbed = 0x4000;
    long count = 0;
    for (ULONG_PTR value = 4; value <= LastProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// A key of the test's own (a Japanese name, as the game's is), removed at the end.
class RegistryKeyTest : public testing::Test {
protected:
    RegistryKeyTest() {
        static std::atomic<unsigned> counter{0};
        parent = "Software\\NubirakaEditorTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++counter);
        key = parent + "\\ヌビラカ";
    }
    ~RegistryKeyTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, Wide(parent).c_str()); }

    void CreateKey() const {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    // `name` null: the default value.
    void SetValue(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) const {
        CreateKey();
        HKEY handle = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_SET_VALUE, &handle),
                  ERROR_SUCCESS);
        const LONG result =
            RegSetValueExW(handle, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(handle);
        ASSERT_EQ(result, ERROR_SUCCESS);
    }

    std::string parent;
    std::string key;
};

struct ValueCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    std::optional<std::string> folder;
};

void PrintTo(const ValueCase& row, std::ostream* os) {
    *os << row.name;
}

class RegistryValueTest : public RegistryKeyTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(RegistryValueTest, ReadsTheDefaultValue) {
    SetValue(nullptr, GetParam().type, GetParam().data);
    EXPECT_EQ(editor::GameFolderAt(key), GetParam().folder);
}

ValueCase Text(const char* name, const std::string& value, std::optional<std::string> folder,
               DWORD type = REG_SZ, bool withZero = true) {
    return {name, type, StringData(value, withZero), std::move(folder)};
}

// 259 bytes in code page 932 with the zero, the most the buffer holds.
const std::string Ascii259 = "C:\\" + std::string(256, 'a');
const std::string Kana259 = "C:\\" + Repeat("ゲ", 128);

INSTANTIATE_TEST_SUITE_P(
    Values, RegistryValueTest,
    testing::Values(Text("present", "C:\\Games\\Nubiraka", "C:\\Games\\Nubiraka"),
                    Text("japanese_folder", "C:\\ゲーム\\ヌビラカ", "C:\\ゲーム\\ヌビラカ"),
                    Text("beyond_the_bmp", "C:\\😀", "C:\\😀"),
                    Text("ascii_259_bytes", Ascii259, Ascii259),
                    Text("ascii_260_bytes", Ascii259 + "a", std::nullopt),
                    Text("kana_259_bytes", Kana259, Kana259),
                    Text("kana_260_bytes", Kana259 + "a", std::nullopt),
                    Text("without_its_zero", "C:\\Games", "C:\\Games", REG_SZ, false),
                    Text("259_bytes_without_its_zero", Ascii259, Ascii259, REG_SZ, false),
                    // Fills the whole buffer with no zero after it.
                    Text("260_bytes_without_its_zero", Ascii259 + "a", std::nullopt, REG_SZ, false),
                    Text("ends_at_its_first_zero", std::string("C:\\a\0b", 6), "C:\\a"),
                    Text("not_expanded_in_a_plain_string", "%NUBIRAKA_TEST_ROOT%\\Games",
                         "%NUBIRAKA_TEST_ROOT%\\Games"),
                    Text("empty", "", std::nullopt), ValueCase{"no_data", REG_SZ, {}, std::nullopt},
                    ValueCase{"dword", REG_DWORD, {0x43, 0x00, 0x3A, 0x00}, std::nullopt},
                    ValueCase{"binary", REG_BINARY, StringData("C:\\Games", true), std::nullopt},
                    ValueCase{"multi_string", REG_MULTI_SZ,
                              StringData(std::string("C:\\Games\0", 9), true), std::nullopt}),
    RowName<ValueCase>);

class RegistryExpandTest : public RegistryKeyTest {
protected:
    RegistryExpandTest() { SetEnvironmentVariableW(L"NUBIRAKA_TEST_ROOT", L"D:\\テスト"); }
    ~RegistryExpandTest() override { SetEnvironmentVariableW(L"NUBIRAKA_TEST_ROOT", nullptr); }

    std::optional<std::string> Expandable(const std::string& value) {
        SetValue(nullptr, REG_EXPAND_SZ, StringData(value, true));
        return editor::GameFolderAt(key);
    }
};

TEST_F(RegistryExpandTest, VariablesAreExpanded) {
    const std::string profile = Variable(L"USERPROFILE");
    ASSERT_FALSE(profile.empty());
    EXPECT_EQ(Expandable("%USERPROFILE%\\Games\\ヌビラカ"), profile + "\\Games\\ヌビラカ");
    EXPECT_EQ(Expandable("%NUBIRAKA_TEST_ROOT%\\ゲーム"), "D:\\テスト\\ゲーム");
}

TEST_F(RegistryExpandTest, AnUnknownVariableStays) {
    EXPECT_EQ(Expandable("C:\\%NUBIRAKA_NOT_SET%"), "C:\\%NUBIRAKA_NOT_SET%");
}

TEST_F(RegistryExpandTest, TheLengthRuleIsTheStoredValues) {
    // The stored text is what has to fit the buffer; what it expands to may be longer.
    const std::string stored259 = "%NUBIRAKA_TEST_ROOT%" + std::string(239, 'a');
    EXPECT_EQ(Expandable(stored259), "D:\\テスト" + std::string(239, 'a'));
    EXPECT_EQ(Expandable("%NUBIRAKA_TEST_ROOT%\\" + std::string(300, 'a')), std::nullopt);
    // Nor does expanding to something short make a stored 260 bytes fit.
    SetEnvironmentVariableW(L"NUBIRAKA_TEST_ROOT", L"D:");
    EXPECT_EQ(Expandable("%NUBIRAKA_TEST_ROOT%" + std::string(240, 'a')), std::nullopt);
}

TEST_F(RegistryKeyTest, AKeyWithoutADefaultValueGivesNoFolder) {
    SetValue(L"Path", REG_SZ, StringData("C:\\Games", true));
    EXPECT_EQ(editor::GameFolderAt(key), std::nullopt);
}

TEST_F(RegistryKeyTest, AMissingKeyGivesNoFolder) {
    EXPECT_EQ(editor::GameFolderAt(key), std::nullopt);
    CreateKey();
    EXPECT_EQ(editor::GameFolderAt(key), std::nullopt);
}

TEST_F(RegistryKeyTest, TheKeyIsClosedAgainWhateverItHolds) {
    SetValue(nullptr, REG_SZ, StringData("C:\\Games", true));
    const long before = OpenHandles();
    ASSERT_GT(before, 0);
    for (const DWORD type : {REG_SZ, REG_DWORD}) {
        SetValue(nullptr, type, StringData("C:\\Games", true));
        static_cast<void>(editor::GameFolderAt(key));
    }
    SetValue(nullptr, REG_SZ, StringData(Ascii259 + "a", true));
    static_cast<void>(editor::GameFolderAt(key));
    EXPECT_EQ(OpenHandles(), before);
}

}  // namespace
