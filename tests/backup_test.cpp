#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine_test_support.h"
#include "fixture/save_fixture.h"

namespace {

using fixture::SaveFixture;
using testing_support::EngineTest;

TEST(BackupFileName, DropsFourBytesOnlyWhereTheCutStaysInsideTheName) {
    struct Case {
        std::string save, backup;
    };
    const Case cases[] = {
        {"/games/ヌビラカSA.QXD", "/games/ヌビラカSA.BAK"},
        {"/games/x.abcd", "/games/x..BAK"},
        {"/games/abcd", "/games/.BAK"},    // four bytes of name: all of them go
        {"/games/abc", "/games/abc.BAK"},  // the cut would reach the folder
        {"/games/ab", "/games/ab.BAK"},
        {"/g/a", "/g/a.BAK"},
        {"abc", "abc.BAK"},
        {"/games/セーブ", "/games/セーブ.BAK"},  // the cut would split a character
        {"/games/x.ヌ", "/games/x.BAK"},         // the cut falls between characters
        {"/games/ヌビラカSA.BAK", "/games/ヌビラカSA.BAK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::BackupFileName(c.save), c.backup) << c.save;
}

class MakeBackupTest : public EngineTest {};

TEST_F(MakeBackupTest, CopiesTheWholeFileAndReplacesAnOlderBackup) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    const std::string backup = dir.File("ヌビラカSA.BAK");
    SaveFixture::Standard().WriteTo(save);
    fixture::WriteFileBytes(backup, std::vector<std::uint8_t>(5000, 0x55));  // longer, to be gone

    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(MakeBackupTest, AFileAlreadyNamedLikeItsBackupIsLeftAlone) {
    const std::string save = dir.File("ヌビラカSA.BAK");
    SaveFixture::Standard().WriteTo(save);
    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

TEST_F(MakeBackupTest, ABackupNameThatLinksToTheSaveFileIsLeftAlone) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(save);
    std::filesystem::create_hard_link(save, dir.File("ヌビラカSA.BAK"));
    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

TEST_F(MakeBackupTest, ACopyThatFailsIsSilentAndLeavesTheSaveFileIntact) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(save);
    std::filesystem::create_directory(dir.File("ヌビラカSA.BAK"));
    ASSERT_TRUE(Select(save));
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("ヌビラカSA.BAK")));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

TEST_F(MakeBackupTest, NoBackupWhenTheMarkersAreMissing) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    SaveFixture(600).WriteTo(save);
    EXPECT_FALSE(Select(save));
    EXPECT_FALSE(std::filesystem::exists(dir.File("ヌビラカSA.BAK")));
}

}  // namespace
