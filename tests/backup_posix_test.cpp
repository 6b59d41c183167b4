// Backup cases that need POSIX: symbolic links, a folder without the right to
// write, and a copy cut short by the file-size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/backup_test.h"

namespace {

using engine::PathFromUtf8;
using fixture::SaveFixture;
using testing_support::MakeBackupTest;

TEST_F(MakeBackupTest, ASymbolicLinkAtTheBackupNameIsReplacedAndItsTargetKept) {
    testing_support::TempDir elsewhere;
    const std::string target = elsewhere.File("target.dat");
    fixture::WriteFileBytes(target, OldBackup());
    std::filesystem::create_symlink(PathFromUtf8(target), PathFromUtf8(backup));

    ASSERT_TRUE(Select(save));
    EXPECT_FALSE(std::filesystem::is_symlink(PathFromUtf8(backup)));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
    EXPECT_EQ(fixture::ReadFileBytes(target), OldBackup());
}

TEST_F(MakeBackupTest, ALinkToAMissingFileCreatesNothingWhereItPoints) {
    testing_support::TempDir elsewhere;
    const std::string missing = elsewhere.File("missing.dat");
    std::filesystem::create_symlink(PathFromUtf8(missing), PathFromUtf8(backup));

    ASSERT_TRUE(Select(save));
    EXPECT_TRUE(testing_support::FolderEntries(elsewhere.Path()).empty());
    EXPECT_FALSE(std::filesystem::is_symlink(PathFromUtf8(backup)));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
}

TEST_F(MakeBackupTest, AFolderWithoutWriteRightKeepsTheOldBackupSilently) {
    fixture::WriteFileBytes(backup, OldBackup());
    testing_support::RunUnprivileged(
        {dir.Path(), PathFromUtf8(save), PathFromUtf8(backup)}, [this] {
            testing_support::MakeReadOnly(dir.Path());
            ASSERT_TRUE(Select(save));
            EXPECT_TRUE(recorder.Messages().empty());
            EXPECT_EQ(fixture::ReadFileBytes(backup), OldBackup());
            EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカSA.BAK", "ヌビラカSA.QXD"}));
        });
}

// A copy that fails halfway (as on a full disk) must not have touched the old backup.
TEST_F(MakeBackupTest, ACopyCutShortKeepsTheOldBackupAndLeavesNothingBehind) {
    fixture::WriteFileBytes(backup, OldBackup());
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    limit.rlim_cur = SaveFixture::StandardSize / 2;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool selected = Select(save);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(selected);
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(fixture::ReadFileBytes(backup), OldBackup());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカSA.BAK", "ヌビラカSA.QXD"}));
}

}  // namespace
