// Backup cases that need POSIX: symbolic links, a folder without the right to
// write, and a copy cut short by the file-size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>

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

TEST_F(MakeBackupTest, AFolderWithoutWriteRightKeepsTheOldBackupAndSaysSo) {
    fixture::WriteFileBytes(backup, OldBackup());
    testing_support::RunUnprivileged(
        {dir.Path(), PathFromUtf8(save), PathFromUtf8(backup)}, [this] {
            testing_support::MakeReadOnly(dir.Path());
            ASSERT_TRUE(Select(save));
            testing_support::ExpectOnlyMessage(recorder,
                                               "バックアップファイルを作成できませんでした。",
                                               engine::MessageIcon::Exclamation);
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
    testing_support::ExpectOnlyMessage(recorder, "バックアップファイルを作成できませんでした。",
                                       engine::MessageIcon::Exclamation);
    EXPECT_EQ(fixture::ReadFileBytes(backup), OldBackup());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    // Neither a temporary nor an empty folder for the copy that failed.
    EXPECT_EQ(testing_support::FolderTree(dir.Path()),
              (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                        "ヌビラカSA.QXD"}));
}

TEST_F(MakeBackupTest, NoCopyGoesThroughALinkInTheHistory) {
    testing_support::TempDir elsewhere;
    // The history folder itself a link: nothing is written where it points.
    std::filesystem::create_directory_symlink(elsewhere.Path(), PathFromUtf8(history));
    ASSERT_TRUE(Select(save));
    testing_support::ExpectOnlyMessage(recorder, "バックアップファイルを作成できませんでした。",
                                       engine::MessageIcon::Exclamation);
    EXPECT_TRUE(testing_support::FolderEntries(elsewhere.Path()).empty());
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());

    // A link named like a copy's folder, to a folder holding a file of the
    // save's name: neither counted as a copy nor ever removed.
    std::filesystem::remove(PathFromUtf8(history));
    std::filesystem::create_directory(PathFromUtf8(history));
    const std::string linked = "2000-01-01 00-00-00.000";
    std::filesystem::create_directory_symlink(elsewhere.Path(),
                                              PathFromUtf8(history) / PathFromUtf8(linked));
    fixture::WriteFileBytes(elsewhere.File("ヌビラカSA.QXD"), SaveFixture::Standard().Bytes());
    recorder.Clear();
    for (int number = 0; number < 32; ++number) {
        fixture::WriteFileBytes(save, Version(number));
        ASSERT_TRUE(Select(save));
    }
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(History().size(), 31u);  // the link's, and the editor's own 30
    EXPECT_EQ(History()[1].Bytes, Version(0));
    EXPECT_EQ(fixture::ReadFileBytes(elsewhere.File("ヌビラカSA.QXD")),
              SaveFixture::Standard().Bytes());
}

// Selects killed at any moment of their backups: after the next Select no
// temporary and no empty folder is left, and every backup is a whole save.
TEST_F(MakeBackupTest, ASelectKilledAtAnyPointLeavesNothingAfterTheNextSelect) {
    const std::string next = dir.File("next.dat");  // the test's own, to put a new save in one step
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int number = round * 1000;; ++number) {
                fixture::WriteFileBytes(next, Version(number));
                std::filesystem::rename(PathFromUtf8(next), PathFromUtf8(save));
                Select(save);
            }
        }
        usleep(static_cast<useconds_t>(random() % 20000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    std::filesystem::remove(PathFromUtf8(next));
    fixture::WriteFileBytes(save, Version(1));
    ASSERT_TRUE(Select(save));

    const auto whole = [](const std::vector<std::uint8_t>& bytes) {
        const std::vector<std::uint8_t> standard = SaveFixture::Standard().Bytes();
        return bytes.size() == standard.size() &&
               std::equal(bytes.begin() + 2, bytes.end(), standard.begin() + 2);
    };
    EXPECT_TRUE(whole(fixture::ReadFileBytes(backup)));
    std::vector<std::string> expected{"ヌビラカ Editor バックアップ"};
    for (const testing_support::HistoryCopy& copy : History()) {
        EXPECT_TRUE(whole(copy.Bytes)) << copy.Folder;
        expected.push_back("ヌビラカ Editor バックアップ/" + copy.Folder);
        expected.push_back("ヌビラカ Editor バックアップ/" + copy.Folder + "/ヌビラカSA.QXD");
    }
    EXPECT_EQ(History().back().Bytes, Version(1));
    expected.push_back("ヌビラカSA.BAK");
    expected.push_back("ヌビラカSA.QXD");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing_support::FolderTree(dir.Path()), expected);
}

}  // namespace
