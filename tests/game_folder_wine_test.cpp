// The game's folder as read from a Wine prefix: its user.reg and the drives
// it maps through dosdevices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "editor/game_folder.h"
#include "engine/save_file.h"
#include "tests/engine_test_support.h"
#include "tests/wine_prefix_tree.h"

namespace {

// Each row of a table is named by its `name`.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

namespace fs = std::filesystem;
using testing_support::Utf8;

std::string UserRegWithFolder(const std::string& escapedPath) {
    return testing_support::UserRegNaming(escapedPath);
}

class WinePrefixTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder :
             {"drive_c/Games/Nubiraka", "drive_c/ゲーム", "drive_c/éb", "dosdevices", "drive_d"}) {
            fs::create_directories(Path(folder));
        }
        std::ofstream(Path("drive_c/file.txt")) << "x";
        fs::create_directory_symlink("../drive_c", Path("dosdevices/c:"));
    }

    fs::path Path(const std::string& relative) const {
        return prefix.Path() / engine::PathFromUtf8(relative);
    }
    std::string Prefix() const { return Utf8(prefix.Path()); }

    void WriteUserReg(const std::string& text) const {
        std::ofstream(Path("user.reg"), std::ios::binary) << text;
    }

    // The folder found, relative to the prefix's drive_c when it is inside it.
    std::optional<std::string> FoundUnderDriveC() const {
        const std::optional<std::string> found = editor::wine_registry::GameFolderIn(Prefix());
        if (!found) return std::nullopt;
        return Utf8(fs::canonical(engine::PathFromUtf8(*found))
                        .lexically_relative(fs::canonical(Path("drive_c"))));
    }

    testing_support::TempDir prefix;
};

struct MappingCase {
    const char* name;
    std::string escapedPath;            // as user.reg holds it
    std::optional<std::string> folder;  // relative to drive_c
};

void PrintTo(const MappingCase& row, std::ostream* os) {
    *os << row.name;
}

class WinePrefixMappingTest : public WinePrefixTest,
                              public testing::WithParamInterface<MappingCase> {};

TEST_P(WinePrefixMappingTest, MapsTheValueToAFolderThatExists) {
    WriteUserReg(UserRegWithFolder(GetParam().escapedPath));
    EXPECT_EQ(FoundUnderDriveC(), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WinePrefixMappingTest,
    testing::Values(MappingCase{"plain", "C:\\\\Games\\\\Nubiraka", "Games/Nubiraka"},
                    MappingCase{"lower_case_drive", "c:\\\\Games\\\\Nubiraka", "Games/Nubiraka"},
                    MappingCase{"japanese_folder", "C:\\\\\\x30b2\\x30fc\\x30e0", "ゲーム"},
                    MappingCase{"four_hex_digits_before_a_hex_digit", "C:\\\\\\x00e9b", "éb"},
                    MappingCase{"folder_names_in_another_case", "C:\\\\GAMES\\\\nubiraka\\\\",
                                "Games/Nubiraka"},
                    MappingCase{"forward_slashes", "C:/Games/Nubiraka", "Games/Nubiraka"},
                    MappingCase{"doubled_separators_and_dots", "C:\\\\\\\\Games\\\\.\\\\Nubiraka",
                                "Games/Nubiraka"},
                    MappingCase{"dot_dot_goes_no_higher_than_the_drive",
                                "C:\\\\..\\\\..\\\\Games\\\\x\\\\..\\\\Nubiraka", "Games/Nubiraka"},
                    MappingCase{"drive_root", "C:\\\\", "."}, MappingCase{"bare_drive", "C:", "."},
                    MappingCase{"drive_without_a_link", "D:\\\\Games", std::nullopt},
                    MappingCase{"missing_folder", "C:\\\\Nowhere", std::nullopt},
                    MappingCase{"a_file", "C:\\\\file.txt", std::nullopt},
                    MappingCase{"relative_to_the_drive", "C:Games", std::nullopt},
                    MappingCase{"not_a_drive_path", "\\\\\\\\server\\\\share", std::nullopt},
                    MappingCase{"relative_path", "Games", std::nullopt},
                    MappingCase{"empty", "", std::nullopt}),
    RowName<MappingCase>);

TEST_F(WinePrefixTest, AnExpandableStringIsMappedToo) {
    WriteUserReg(testing_support::UserRegHeader + testing_support::GameKeyLine +
                 "@=str(2):\"C:\\\\Games\\\\Nubiraka\"\n");
    EXPECT_EQ(FoundUnderDriveC(), "Games/Nubiraka");
}

TEST_F(WinePrefixTest, AValueNeedingMoreThan259BytesIsNotUsed) {
    // In code page 932: the drive 3 bytes, eighty ゲ 160, a backslash 1, then the tail.
    std::string kana;
    std::string escapedKana;
    for (int i = 0; i < 80; ++i) {
        kana += "ゲ";
        escapedKana += "\\x30b2";
    }
    for (const int ascii : {95, 96}) {
        SCOPED_TRACE(ascii);
        const std::string tail(static_cast<std::size_t>(ascii), 'a');
        fs::create_directories(Path("drive_c/" + kana + "/" + tail));
        WriteUserReg(UserRegWithFolder("C:\\\\" + escapedKana + "\\\\" + tail));
        EXPECT_EQ(FoundUnderDriveC(),
                  ascii == 95 ? std::optional(kana + "/" + tail) : std::nullopt);
    }
}

TEST_F(WinePrefixTest, NoUserRegNoFolder) {
    EXPECT_EQ(editor::wine_registry::GameFolderIn(Prefix()), std::nullopt);
}

TEST_F(WinePrefixTest, AnotherKeyCanBeAsked) {
    WriteUserReg(testing_support::UserRegHeader + testing_support::GameKeyLine +
                 "@=\"C:\\\\wrong\"\n" + "[Software\\\\Test\\\\\\x30c6] 1\n@=\"C:\\\\Games\"\n");
    const std::optional<std::string> found =
        editor::wine_registry::GameFolderIn(Prefix(), "software\\test\\テ");
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(engine::PathFromUtf8(*found), Path("drive_c/Games")));
}

TEST_F(WinePrefixTest, GameFolderReadsThePrefixNamedByWineprefix) {
    const testing_support::SavedVariable saved("WINEPREFIX");
    WriteUserReg(UserRegWithFolder("C:\\\\Games\\\\Nubiraka"));
    setenv("WINEPREFIX", Prefix().c_str(), 1);
    const std::optional<std::string> found = editor::GameFolder();
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(engine::PathFromUtf8(*found), Path("drive_c/Games/Nubiraka")));
}

}  // namespace
