#include "tests/backup_test.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"

namespace {

using engine::PathFromUtf8;
using fixture::SaveFixture;
using testing_support::MakeBackupTest;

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

TEST_F(MakeBackupTest, CopiesTheWholeFileAndReplacesAnOlderBackup) {
    fixture::WriteFileBytes(backup, OldBackup());  // longer, to be gone

    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカSA.BAK", "ヌビラカSA.QXD"}));
}

TEST_F(MakeBackupTest, ASecondSelectAfterTheFileChangedRefreshesTheBackup) {
    ASSERT_TRUE(Select(save));
    engine::EditRequest request;
    request.Gold = 999;
    request.GoldTicked = true;
    engine::ApplyEdits(request);
    ASSERT_TRUE(engine::WriteParameterBlocks());
    const std::vector<std::uint8_t> changed = fixture::ReadFileBytes(save);
    ASSERT_NE(changed, SaveFixture::Standard().Bytes());
    EXPECT_EQ(fixture::ReadFileBytes(backup),
              SaveFixture::Standard().Bytes());  // Execute makes none

    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(backup), changed);
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカSA.BAK", "ヌビラカSA.QXD"}));
}

TEST_F(MakeBackupTest, ABackupNameHardLinkedToAnotherFileLeavesThatFileAlone) {
    const std::string other = dir.File("other.dat");
    fixture::WriteFileBytes(other, OldBackup());
    std::filesystem::create_hard_link(PathFromUtf8(other), PathFromUtf8(backup));

    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
    EXPECT_EQ(fixture::ReadFileBytes(other), OldBackup());
}

TEST_F(MakeBackupTest, AFileAlreadyNamedLikeItsBackupIsLeftAlone) {
    SaveFixture::Standard().WriteTo(backup);
    ASSERT_TRUE(Select(backup));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
}

TEST_F(MakeBackupTest, ABackupNameThatLinksToTheSaveFileIsLeftAlone) {
    std::filesystem::create_hard_link(PathFromUtf8(save), PathFromUtf8(backup));
    ASSERT_TRUE(Select(save));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_TRUE(std::filesystem::equivalent(PathFromUtf8(save), PathFromUtf8(backup)));
}

TEST_F(MakeBackupTest, AFolderAtTheBackupNameIsLeftAloneSilently) {
    std::filesystem::create_directory(PathFromUtf8(backup));
    const std::string inside = backup + "/kept.dat";
    fixture::WriteFileBytes(inside, OldBackup());

    ASSERT_TRUE(Select(save));
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(backup)));
    EXPECT_EQ(fixture::ReadFileBytes(inside), OldBackup());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカSA.BAK", "ヌビラカSA.QXD"}));
}

TEST_F(MakeBackupTest, NoBackupWhenTheMarkersAreMissing) {
    SaveFixture(600).WriteTo(save);
    EXPECT_FALSE(Select(save));
    EXPECT_EQ(Entries(), std::vector<std::string>{"ヌビラカSA.QXD"});
}

}  // namespace
