#include "tests/backup_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/backup_history.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"

namespace {

using engine::PathFromUtf8;
using fixture::SaveFixture;
using testing_support::MakeBackupTest;
using Copies = std::vector<std::vector<std::uint8_t>>;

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
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                                   "ヌビラカSA.QXD"}));
    EXPECT_EQ(HistoryBytes(), Copies{SaveFixture::Standard().Bytes()});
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
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                                   "ヌビラカSA.QXD"}));
    // The unedited save is still there to go back to.
    EXPECT_EQ(HistoryBytes(), (Copies{SaveFixture::Standard().Bytes(), changed}));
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

TEST_F(MakeBackupTest, AFolderAtTheBackupNameIsLeftAloneAndTheMissingBackupSaid) {
    std::filesystem::create_directory(PathFromUtf8(backup));
    const std::string inside = backup + "/kept.dat";
    fixture::WriteFileBytes(inside, OldBackup());

    ASSERT_TRUE(Select(save));
    testing_support::ExpectOnlyMessage(
        recorder,
        "バックアップファイルを作成できませんでした。\n"
        "作成できなかったのは .BAK ファイルです。履歴のコピーは作成しました。\n"
        "同じ名前のフォルダーがあります。",
        engine::MessageIcon::Exclamation);
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(backup)));
    EXPECT_EQ(fixture::ReadFileBytes(inside), OldBackup());
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                                   "ヌビラカSA.QXD"}));
    EXPECT_EQ(HistoryBytes(), Copies{SaveFixture::Standard().Bytes()});
}

TEST_F(MakeBackupTest, AFileWhereTheHistoryFolderGoesIsLeftAloneAndTheMissingCopySaid) {
    fixture::WriteFileBytes(history, OldBackup());
    ASSERT_TRUE(Select(save));
    testing_support::ExpectOnlyMessage(
        recorder,
        "バックアップファイルを作成できませんでした。\n"
        "作成できなかったのは履歴のコピーです。.BAK ファイルは作成しました。\n"
        "同じ名前のものがすでにあります。",
        engine::MessageIcon::Exclamation);
    EXPECT_EQ(fixture::ReadFileBytes(history), OldBackup());
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
}

// The backups are the bytes Select located the blocks in: a game that
// rewrites its save right after Select's read does not make them another file.
TEST_F(MakeBackupTest, TheBackupsAreTheBytesSelectRead) {
    engine::SetSaveFileName(save);
    ASSERT_TRUE(engine::ReadSaveImage());
    engine::LocateBlocks();
    ASSERT_TRUE(engine::LoadParameterBlocks(engine::AllGenerals));
    std::filesystem::resize_file(PathFromUtf8(save), 0);  // the game truncates, to write anew
    engine::MakeBackup();
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
    EXPECT_EQ(HistoryBytes(), Copies{SaveFixture::Standard().Bytes()});
}

TEST_F(MakeBackupTest, EachCopyKeepsTheSavesNameInAFolderNamedForWhenItWasTaken) {
    const auto today = [] {
        const std::time_t now = std::time(nullptr);
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
        return std::string(date);
    };
    const std::string before = today();
    for (int number = 0; number < 3; ++number) {
        fixture::WriteFileBytes(save, Version(number));
        ASSERT_TRUE(Select(save));
    }
    const std::string after = today();
    const std::vector<testing_support::HistoryCopy> copies = History();
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::string& name = copies[i].Folder;
        SCOPED_TRACE(name);
        // The local date and time to the millisecond: "2026-12-20 10-01-03.123".
        ASSERT_EQ(name.size(), 23u);
        EXPECT_TRUE(name.substr(0, 10) == before || name.substr(0, 10) == after);
        EXPECT_EQ(name[10], ' ');
        EXPECT_EQ(name.substr(13, 1) + name.substr(16, 1) + name.substr(19, 1), "--.");
        // Sorted by name, the copies stand in the order they were taken.
        EXPECT_EQ(copies[i].Bytes, Version(static_cast<int>(i)));
        const auto inFolder =
            testing_support::FolderEntries(PathFromUtf8(history) / PathFromUtf8(name));
        EXPECT_EQ(inFolder, std::vector<std::string>{"ヌビラカSA.QXD"});
    }
}

// Named by the local clock, not UTC: tried in zones ten hours behind UTC and
// nine ahead, where a name in UTC shows a different hour. In that order: a
// copy is never named before the newest one there.
TEST_F(MakeBackupTest, TheCopysFolderIsNamedForTheLocalTimeInAnyZone) {
    const char* const saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    const auto localMinute = [] {
        const std::time_t now = std::time(nullptr);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H-%M", std::localtime(&now));
        return std::string(text);
    };
    int number = 0;
    for (const char* zone : {"HST10", "JST-9"}) {
        SCOPED_TRACE(zone);
#ifdef _WIN32
        _putenv_s("TZ", zone);
        _tzset();
#else
        setenv("TZ", zone, 1);
        tzset();
#endif
        const std::string earliest = localMinute();
        fixture::WriteFileBytes(save, Version(++number));
        ASSERT_TRUE(Select(save));
        const std::string latest = localMinute();
        const std::string taken = History().back().Folder.substr(0, 16);
        EXPECT_TRUE(taken == earliest || taken == latest) << taken << " at " << earliest;
    }
#ifdef _WIN32
    _putenv_s("TZ", before.c_str());
    _tzset();
#else
    if (saved != nullptr) {
        setenv("TZ", before.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
#endif
}

TEST_F(MakeBackupTest, ASelectOfBytesAKeptCopyHoldsAddsNone) {
    ASSERT_TRUE(Select(save));
    ASSERT_TRUE(Select(save));
    EXPECT_EQ(History().size(), 1u);
    // Back to bytes an older copy holds, as after a restore: still kept once.
    fixture::WriteFileBytes(save, Version(1));
    ASSERT_TRUE(Select(save));
    fixture::WriteFileBytes(save, Version(2));
    ASSERT_TRUE(Select(save));
    SaveFixture::Standard().WriteTo(save);
    ASSERT_TRUE(Select(save));
    fixture::WriteFileBytes(save, Version(1));
    ASSERT_TRUE(Select(save));
    EXPECT_EQ(HistoryBytes(), (Copies{SaveFixture::Standard().Bytes(), Version(1), Version(2)}));
    // Another save's copy of the same bytes is not this save's.
    const std::string other = dir.File("ヌビラカSB.QXD");
    fixture::WriteFileBytes(other, Version(1));
    ASSERT_TRUE(Select(other));
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSB.QXD").size(), 1u);
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(MakeBackupTest, ThirtyCopiesPerSaveKeepingTheOldestAndTheNewest) {
    // Another save in the same folder has a history of its own.
    const std::string other = dir.File("ヌビラカSB.QXD");
    SaveFixture::Standard().WriteTo(other);
    ASSERT_TRUE(Select(other));
    // Files of the player's own in the history are never removed.
    const std::filesystem::path own = PathFromUtf8(history) / "own.txt";
    fixture::WriteFileBytes(testing_support::Utf8(own), OldBackup());

    for (int number = 0; number < 31; ++number) {
        fixture::WriteFileBytes(save, Version(number));
        ASSERT_TRUE(Select(save));
    }
    Copies expected{Version(0)};
    for (int number = 2; number < 31; ++number)
        expected.push_back(Version(number));
    EXPECT_EQ(HistoryBytes(), expected);

    // A copy the player put beside one of the editor's keeps that folder.
    const std::vector<testing_support::HistoryCopy> copies = History();
    const std::filesystem::path kept = PathFromUtf8(history) / PathFromUtf8(copies[1].Folder);
    fixture::WriteFileBytes(testing_support::Utf8(kept / "mine.QXD"), OldBackup());
    fixture::WriteFileBytes(save, Version(31));
    ASSERT_TRUE(Select(save));
    expected.erase(expected.begin() + 1);
    expected.push_back(Version(31));
    EXPECT_EQ(HistoryBytes(), expected);
    EXPECT_EQ(testing_support::FolderEntries(kept), std::vector<std::string>{"mine.QXD"});

    EXPECT_EQ(fixture::ReadFileBytes(testing_support::Utf8(own)), OldBackup());
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSB.QXD").size(), 1u);
    EXPECT_TRUE(recorder.Messages().empty());
}

// What a run killed while it wrote a backup leaves: a temporary of the
// editor's naming (a dot, "nubiraka-editor-", 16 hexadecimal digits, ".tmp")
// beside the save or alone in a new copy's folder, or that folder empty. It
// goes at a later Select once it is ten minutes old, not before: another
// editor may be writing it.
TEST_F(MakeBackupTest, WhatAKilledRunLeftGoesAtTheNextSelect) {
    ASSERT_TRUE(Select(save));
    const std::string temporary = ".nubiraka-editor-0123456789abcdef.tmp";
    // In a copy's folder the temporary is named for the save it copies.
    const std::string copysTemporary = engine::TemporaryNameFor("ヌビラカSA.QXD");
    const std::filesystem::path empty = PathFromUtf8(history) / "2000-01-01 00-00-00.000";
    const std::filesystem::path onlyTemporary = PathFromUtf8(history) / "2000-01-01 00-00-00.001";
    std::filesystem::create_directory(empty);
    std::filesystem::create_directory(onlyTemporary);
    fixture::WriteFileBytes(testing_support::Utf8(dir.Path() / temporary), OldBackup());
    fixture::WriteFileBytes(testing_support::Utf8(onlyTemporary / copysTemporary), OldBackup());
    // Not the editor's: a folder of another name, and a temporary-like name in it.
    const std::filesystem::path others = PathFromUtf8(history) / "2000-01-01";
    std::filesystem::create_directory(others);
    fixture::WriteFileBytes(testing_support::Utf8(others / temporary), OldBackup());
    // Another save's: what its killed run left is for its own Select.
    const std::filesystem::path othersCopy = PathFromUtf8(history) / "2000-01-01 00-00-00.002";
    std::filesystem::create_directory(othersCopy);
    const std::string othersTemporary = engine::TemporaryNameFor("ヌビラカSB.QXD");
    fixture::WriteFileBytes(testing_support::Utf8(othersCopy / othersTemporary), OldBackup());
    const std::vector<std::string> leftovers{
        "ヌビラカ Editor バックアップ/2000-01-01 00-00-00.000",
        "ヌビラカ Editor バックアップ/2000-01-01 00-00-00.001",
        "ヌビラカ Editor バックアップ/2000-01-01 00-00-00.001/" + copysTemporary,
        temporary,
    };

    for (const bool aged : {false, true}) {
        SCOPED_TRACE(aged ? "eleven minutes old" : "fresh");
        if (aged) testing_support::SetTreeModifiedAgo(dir.Path(), testing_support::LongAgo);
        fixture::WriteFileBytes(save, Version(aged ? 2 : 1));
        ASSERT_TRUE(Select(save));
        const std::vector<testing_support::HistoryCopy> copies = History();
        ASSERT_EQ(copies.size(), aged ? 3u : 2u);
        std::vector<std::string> expected{
            "ヌビラカ Editor バックアップ",
            "ヌビラカ Editor バックアップ/2000-01-01",
            "ヌビラカ Editor バックアップ/2000-01-01/" + temporary,
            "ヌビラカ Editor バックアップ/2000-01-01 00-00-00.002",
            "ヌビラカ Editor バックアップ/2000-01-01 00-00-00.002/" + othersTemporary,
            "ヌビラカSA.BAK",
            "ヌビラカSA.QXD",
        };
        for (const testing_support::HistoryCopy& copy : copies) {
            expected.push_back("ヌビラカ Editor バックアップ/" + copy.Folder);
            expected.push_back("ヌビラカ Editor バックアップ/" + copy.Folder + "/ヌビラカSA.QXD");
        }
        if (!aged) expected.insert(expected.end(), leftovers.begin(), leftovers.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testing_support::FolderTree(dir.Path()), expected);
    }
    // The other save's own Select removes what its run left.
    SaveFixture::Standard().WriteTo(dir.File("ヌビラカSB.QXD"));
    ASSERT_TRUE(Select(dir.File("ヌビラカSB.QXD")));
    EXPECT_FALSE(std::filesystem::exists(othersCopy));
    EXPECT_TRUE(recorder.Messages().empty());
}

// A dated folder of the last name the listing reads: the next copy has no
// name left after it, and fails as any copy that cannot be made, instead of
// taking a name the listing would never read again.
TEST_F(MakeBackupTest, NoCopyIsNamedPastTheLastNameTheListingReads) {
    const std::filesystem::path late = PathFromUtf8(history) / "9999-12-31 23-59-59.998";
    std::filesystem::create_directories(late);
    fixture::WriteFileBytes(testing_support::Utf8(late / PathFromUtf8("ヌビラカSA.QXD")),
                            Version(7));

    fixture::WriteFileBytes(save, Version(1));
    ASSERT_TRUE(Select(save));
    EXPECT_TRUE(recorder.Messages().empty());
    ASSERT_EQ(History().size(), 2u);
    EXPECT_EQ(History().back().Folder, "9999-12-31 23-59-59.999");
    EXPECT_EQ(History().back().Bytes, Version(1));
    ASSERT_TRUE(Select(save));  // the same bytes: nothing to add
    EXPECT_TRUE(recorder.Messages().empty());

    fixture::WriteFileBytes(save, Version(2));
    ASSERT_TRUE(Select(save));
    testing_support::ExpectOnlyMessage(
        recorder,
        "バックアップファイルを作成できませんでした。\n"
        "作成できなかったのは履歴のコピーです。.BAK ファイルは作成しました。",
        engine::MessageIcon::Exclamation);
    EXPECT_EQ(testing_support::FolderEntries(PathFromUtf8(history)),
              (std::vector<std::string>{"9999-12-31 23-59-59.998", "9999-12-31 23-59-59.999"}));
    EXPECT_EQ(fixture::ReadFileBytes(backup), Version(2));
}

// A save deep in folders, its path past 250 characters, where Windows needs
// its long-path form: the newest copy is still found and the limit still holds.
TEST_F(MakeBackupTest, ASaveOnALongPathHasItsHistoryDeduplicatedAndBounded) {
    // Long whatever the temporary folder's own name: past MAX_PATH on Windows.
    std::filesystem::path deep = dir.Path();
    while (testing_support::Utf8(deep / PathFromUtf8("ヌビラカSA.QXD")).size() < 280)
        deep /= "folder-of-the-long-path";
    std::filesystem::create_directories(deep);
    const std::string longSave = testing_support::Utf8(deep / PathFromUtf8("ヌビラカSA.QXD"));
    ASSERT_GE(longSave.size(), 280u);
    for (int number = 0; number < 35; ++number) {
        fixture::WriteFileBytes(longSave, Version(number));
        ASSERT_TRUE(Select(longSave));
        ASSERT_TRUE(Select(longSave));  // the same bytes again
    }
    EXPECT_TRUE(recorder.Messages().empty());
    Copies expected{Version(0)};  // the first, then the newest 29, each once
    for (int number = 35 - 29; number < 35; ++number)
        expected.push_back(Version(number));
    Copies found;
    for (const testing_support::HistoryCopy& copy :
         testing_support::HistoryCopies(deep, "ヌビラカSA.QXD")) {
        found.push_back(copy.Bytes);
    }
    EXPECT_EQ(found, expected);
}

// Links of every kind the platform has, as the history folder and as a copy's
// folder: nothing is written where they point, and nothing there removed.
class HistoryLinkTest : public MakeBackupTest,
                        public ::testing::WithParamInterface<testing_support::FolderLinkKind> {};

TEST_P(HistoryLinkTest, NoCopyGoesThroughALinkInTheHistory) {
    testing_support::TempDir elsewhere;
    // The history folder itself a link: not used, and the player told.
    if (const std::string why = GetParam().Make(elsewhere.Path(), PathFromUtf8(history));
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(Select(save));
    testing_support::ExpectOnlyMessage(
        recorder,
        "バックアップファイルを作成できませんでした。\n"
        "作成できなかったのは履歴のコピーです。.BAK ファイルは作成しました。\n"
        "同じ名前のものがすでにあります。",
        engine::MessageIcon::Exclamation);
    EXPECT_TRUE(testing_support::FolderEntries(elsewhere.Path()).empty());
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());

    // A link named like a copy's folder, to a folder holding a file of the
    // save's name: neither counted as a copy nor ever removed, also once
    // older than what a killed run leaves. (Another save's folder: Wine
    // removes none of its own links.)
    const std::filesystem::path folder = dir.Path() / "saves";
    const std::string inFolder = testing_support::Utf8(folder / PathFromUtf8("ヌビラカSA.QXD"));
    const std::filesystem::path linked =
        folder / PathFromUtf8(testing_support::HistoryFolderName) / "2000-01-01 00-00-00.000";
    std::filesystem::create_directories(linked.parent_path());
    ASSERT_EQ(GetParam().Make(elsewhere.Path(), linked), "");
    fixture::WriteFileBytes(elsewhere.File("ヌビラカSA.QXD"), SaveFixture::Standard().Bytes());
    testing_support::SetModifiedAgo(linked, testing_support::LongAgo);
    recorder.Clear();
    for (int number = 0; number < 32; ++number) {
        fixture::WriteFileBytes(inFolder, Version(number));
        ASSERT_TRUE(Select(inFolder));
    }
    EXPECT_TRUE(recorder.Messages().empty());
    const std::vector<testing_support::HistoryCopy> copies =
        testing_support::HistoryCopies(folder, "ヌビラカSA.QXD");
    ASSERT_EQ(copies.size(), 31u);  // the link's, and the editor's own 30
    EXPECT_EQ(copies[1].Bytes, Version(0));
    EXPECT_EQ(testing_support::FolderEntries(elsewhere.Path()),
              std::vector<std::string>{"ヌビラカSA.QXD"});
    EXPECT_EQ(fixture::ReadFileBytes(elsewhere.File("ヌビラカSA.QXD")),
              SaveFixture::Standard().Bytes());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HistoryLinkTest,
                         ::testing::ValuesIn(testing_support::FolderLinkKinds()),
                         testing_support::TestNameOf);

TEST_F(MakeBackupTest, NoBackupWhenTheMarkersAreMissing) {
    SaveFixture(600).WriteTo(save);
    EXPECT_FALSE(Select(save));
    EXPECT_EQ(Entries(), std::vector<std::string>{"ヌビラカSA.QXD"});
}

TEST_F(MakeBackupTest, ASaveNamedLikeItsBackupHasAHistoryStill) {
    SaveFixture::Standard().WriteTo(backup);
    ASSERT_TRUE(Select(backup));
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.BAK").size(), 1u);
}

}  // namespace
