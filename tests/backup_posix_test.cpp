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

#include "engine/backup_history.h"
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
            testing_support::ExpectOnlyMessage(
                recorder,
                "バックアップファイルを作成できませんでした。\n"
                ".BAK ファイルも履歴のコピーも作成できませんでした。\n"
                "アクセスする権限がありません。",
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
    testing_support::ExpectOnlyMessage(recorder,
                                       "バックアップファイルを作成できませんでした。\n"
                                       ".BAK ファイルも履歴のコピーも作成できませんでした。\n"
                                       "ファイルが大きすぎます。",
                                       engine::MessageIcon::Exclamation);
    EXPECT_EQ(fixture::ReadFileBytes(backup), OldBackup());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    // Neither a temporary nor an empty folder for the copy that failed.
    EXPECT_EQ(testing_support::FolderTree(dir.Path()),
              (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                        "ヌビラカSA.QXD"}));
}

// Two editors selecting in one folder at once, each its own save: neither
// removes the other's temporaries while it writes them, and every backup of
// both is made.
TEST_F(MakeBackupTest, TwoEditorsSelectingInOneFolderBothMakeEveryBackup) {
    const std::string other = dir.File("ヌビラカSB.QXD");
    std::vector<pid_t> editors;
    for (const std::string& path : {save, other}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(SelectChangedSaveRepeatedly(path, SelectsOfEachEditor));
        editors.push_back(child);
    }
    for (const pid_t editor : editors) {
        int status = 0;
        ASSERT_EQ(waitpid(editor, &status, 0), editor);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "Selects whose backup failed";
    }
    for (const char* name : {"ヌビラカSA.QXD", "ヌビラカSB.QXD"}) {
        const std::vector<testing_support::HistoryCopy> copies =
            testing_support::HistoryCopies(dir.Path(), name);
        ASSERT_EQ(copies.size(), engine::BackupHistoryCopiesPerSave) << name;
        EXPECT_EQ(copies.back().Bytes, Version(SelectsOfEachEditor - 1)) << name;
    }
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
    // Past the ten minutes in which a run may still be writing what it left.
    testing_support::SetTreeModifiedAgo(dir.Path(), testing_support::LongAgo);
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
