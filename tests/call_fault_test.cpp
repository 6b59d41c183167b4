// The file system's faults at each system call of Execute, of Select's
// backup and of the restore: whatever fails, the save ends byte for byte as
// it should and the player is told what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "editor/form_view.h"
#include "engine/backup_restore.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/system_error.h"
#include "fixture/call_faults.h"
#include "fixture/save_fixture.h"
#include "tests/form_test.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

using fixture::Call;
using fixture::CallFault;
using fixture::EveryCallFromThen;
using fixture::Fault;
using fixture::SaveFixture;

// The causes a faulted call is given, as each platform's calls report them.
#ifdef _WIN32
constexpr int DiskFull = ERROR_DISK_FULL;
constexpr int OverQuota = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
constexpr int ReadOnly = ERROR_WRITE_PROTECT;
constexpr int Denied = ERROR_ACCESS_DENIED;
constexpr int Held = ERROR_SHARING_VIOLATION;
constexpr int InputOutput = ERROR_IO_DEVICE;
#else
constexpr int DiskFull = ENOSPC;
constexpr int OverQuota = EDQUOT;
constexpr int ReadOnly = EROFS;
constexpr int Denied = EACCES;
constexpr int Held = ETXTBSY;
constexpr int InputOutput = EIO;
#endif

class CallFaultTest : public testing_support::FormTest {
protected:
    // Select, 推奨 with the start-up ticks, and Execute answered OK; the last message.
    std::string SelectRecommendExecute(const std::string& path) {
        form.Select(path);
        form.Commands().Button2Click();
        recorder.Clear();
        form.Commands().Button3Click();
        return recorder.Messages().empty() ? std::string() : recorder.Messages().back().Text;
    }
};

enum class Ends { AsItWas, Edited, NeitherOne };

struct ExecuteCase {
    const char* what;
    Call call;
    int n;
    Fault fault;
    int times;
    int error;  // what a failing call leaves; 0 for none
    const char* message;
    Ends file;
};

void PrintTo(const ExecuteCase& c, std::ostream* out) {
    *out << c.what;
}

class ExecuteFaultTest : public CallFaultTest, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(ExecuteFaultTest, EndsWithTheSaveAsItShouldBeAndSaysSo) {
    const ExecuteCase& c = GetParam();
    const std::vector<std::uint8_t> original = SaveFixture::Standard().Bytes();
    // The file as an Execute without faults leaves it.
    const std::string clean = dir.File("clean.QXD");
    fixture::WriteFileBytes(clean, original);
    ASSERT_EQ(SelectRecommendExecute(clean), engine::messages::EditDone);
    const std::vector<std::uint8_t> edited = fixture::ReadFileBytes(clean);

    const std::string save = dir.File("ヌビラカSA.QXD");
    fixture::WriteFileBytes(save, original);
    form.Select(save);
    form.Commands().Button2Click();
    recorder.Clear();
    int calls = 0;
    {
        CallFault fault(c.call, c.n, c.fault, c.times);
        fault.FailWith(c.error);
        form.Commands().Button3Click();
        calls = fault.Calls();
    }
    ASSERT_GE(calls, c.n) << "the faulted call was never made";
    ASSERT_FALSE(recorder.Messages().empty());
    EXPECT_EQ(recorder.Messages().back().Text, c.message);
    const std::vector<std::uint8_t> after = fixture::ReadFileBytes(save);
    switch (c.file) {
        case Ends::AsItWas:
            EXPECT_EQ(after, original);
            break;
        case Ends::Edited:
            EXPECT_EQ(after, edited);
            break;
        case Ends::NeitherOne:
            EXPECT_NE(after, original);
            EXPECT_NE(after, edited);
            break;
    }
    const bool written = c.message == std::string(engine::messages::EditDone);
    // A save that did not open is still the one located.
    EXPECT_EQ(engine::State.Located, written || c.call == Call::Open);
    if (written) {
        EXPECT_EQ(engine::State.FileBytes, after);
        return;
    }
    // Nothing of the edit waits in the buffers for a later Execute.
    EXPECT_EQ(engine::BlockToWrite<engine::ParameterBlock::StatusBlock>().Gold(),
              fixture::KnownGold);
}

const char* const Done = engine::messages::EditDone;

const ExecuteCase EveryPlatform[] = {
    {"the first block's write fails", Call::Write, 1, Fault::Fails, 1, DiskFull,
     "セーブファイルへの書き込みに失敗しました。\nディスクの空き容量が足りません。", Ends::AsItWas},
    {"the third block's write fails, its undo goes through", Call::Write, 3, Fault::Fails, 1,
     InputOutput,
     "セーブファイルへの書き込みに失敗しました。\nディスクの読み書きでエラーが起きました。",
     Ends::AsItWas},
    // As on a full copy-on-write disk: the first two blocks stay edited.
    {"every write from the third block's on fails", Call::Write, 3, Fault::Fails, EveryCallFromThen,
     DiskFull,
     "セーブファイルへの書き込みに失敗し、元に戻せませんでした。バックアップから戻してください。\n"
     "ディスクの空き容量が足りません。",
     Ends::NeitherOne},
    {"a write comes back short", Call::Write, 1, Fault::Short, 1, 0, Done, Ends::Edited},
    {"every write from the second on comes back short", Call::Write, 2, Fault::Short,
     EveryCallFromThen, 0, Done, Ends::Edited},
    {"the check's read comes back short", Call::Read, 1, Fault::Short, 1, 0, Done, Ends::Edited},
    {"the read-back comes back short", Call::Read, 2, Fault::Short, 1, 0, Done, Ends::Edited},
    {"the flush fails, the undo's does not", Call::Flush, 1, Fault::Fails, 1, OverQuota,
     "セーブファイルへの書き込みに失敗しました。\nディスクの使用量の上限を超えています。",
     Ends::AsItWas},
    // The bytes read back are the old ones, but whether they reached the disk is not known.
    {"every flush fails", Call::Flush, 1, Fault::Fails, EveryCallFromThen, InputOutput,
     "セーブファイルへの書き込みに失敗し、元に戻せませんでした。バックアップから戻してください。\n"
     "ディスクの読み書きでエラーが起きました。",
     Ends::AsItWas},
    {"the close fails", Call::Close, 1, Fault::Fails, 1, DiskFull,
     "セーブファイルへの書き込みに失敗しました。\nディスクの空き容量が足りません。", Ends::AsItWas},
    {"the save is held by another program", Call::Open, 1, Fault::Fails, EveryCallFromThen, Held,
     "ファイルのオープンに失敗しました。\nファイルが別のプログラムで使用中です。", Ends::AsItWas},
    {"the save may not be written", Call::Open, 1, Fault::Fails, EveryCallFromThen, Denied,
     "ファイルのオープンに失敗しました。\nアクセスする権限がありません。", Ends::AsItWas},
    {"the save lies on a read-only disk", Call::Open, 1, Fault::Fails, EveryCallFromThen, ReadOnly,
     "ファイルのオープンに失敗しました。\nディスクかフォルダーが読み取り専用です。",
     Ends::AsItWas},
};
INSTANTIATE_TEST_SUITE_P(EveryPlatform, ExecuteFaultTest, ::testing::ValuesIn(EveryPlatform));

#ifndef _WIN32
const ExecuteCase PosixOnly[] = {
    {"a write is interrupted", Call::Write, 1, Fault::Interrupted, 1, 0, Done, Ends::Edited},
    {"reads are interrupted", Call::Read, 1, Fault::Interrupted, 3, 0, Done, Ends::Edited},
};
INSTANTIATE_TEST_SUITE_P(Posix, ExecuteFaultTest, ::testing::ValuesIn(PosixOnly));
#endif

// Select's reads and its two backups, the .BAK and then the history's copy,
// each written, flushed and renamed: what a fault costs is the backup it
// hits, said after the values are shown, and never a part of a backup.
struct SelectCase {
    const char* what;
    Call call;
    int n;
    Fault fault;
    int times;
    bool backupSaid;  // "バックアップファイルを作成できませんでした。"
    bool bakMade;
    bool historyCopyMade;
    int error = 0;                // what a failing call leaves
    const char* cause = nullptr;  // the warning's line after the one naming the backup
};

void PrintTo(const SelectCase& c, std::ostream* out) {
    *out << c.what;
}

class SelectFaultTest : public CallFaultTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectFaultTest, LocatesAndBacksUpOrSaysWhichBackupFailed) {
    const SelectCase& c = GetParam();
    const std::string save = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(save);
    int calls = 0;
    {
        CallFault fault(c.call, c.n, c.fault, c.times);
        fault.FailWith(c.error);
        form.Select(save);
        calls = fault.Calls();
    }
    ASSERT_GE(calls, c.n) << "the faulted call was never made";
    EXPECT_TRUE(engine::State.Located);
    EXPECT_EQ(form.FieldText(editor::NumberField::CSpinEdit1), std::to_string(fixture::KnownGold));
    const std::vector<std::string> said = recorder.FirstLines();
    EXPECT_EQ(said, c.backupSaid ? std::vector<std::string>{engine::messages::BackupFailed}
                                 : std::vector<std::string>{});
    if (c.backupSaid && !said.empty()) {
        // Its second line names the backup that is missing, the third why.
        const std::string which =
            !c.bakMade && !c.historyCopyMade ? ".BAK ファイルも履歴のコピーも作成できませんでした。"
            : !c.bakMade ? "作成できなかったのは .BAK ファイルです。履歴のコピーは作成しました。"
                         : "作成できなかったのは履歴のコピーです。.BAK ファイルは作成しました。";
        EXPECT_EQ(recorder.Messages().back().Text,
                  "バックアップファイルを作成できませんでした。\n" + which +
                      (c.cause != nullptr ? std::string("\n") + c.cause : std::string()));
    }
    const std::string bak = dir.File("ヌビラカSA.BAK");
    EXPECT_EQ(std::filesystem::exists(engine::PathFromUtf8(bak)), c.bakMade);
    if (c.bakMade) {
        EXPECT_EQ(fixture::ReadFileBytes(bak), SaveFixture::Standard().Bytes());
    }
    const auto copies = testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD");
    ASSERT_EQ(copies.size(), c.historyCopyMade ? 1u : 0u);
    if (c.historyCopyMade) {
        EXPECT_EQ(copies[0].Bytes, SaveFixture::Standard().Bytes());
    }
}

const SelectCase SelectEveryPlatform[] = {
    {"every read comes back short", Call::Read, 1, Fault::Short, EveryCallFromThen, false, true,
     true},
    {"the backup's writes come back short", Call::Write, 1, Fault::Short, EveryCallFromThen, false,
     true, true},
    {"the .BAK's write fails", Call::Write, 1, Fault::Fails, 1, true, false, true, DiskFull,
     "ディスクの空き容量が足りません。"},
    {"the .BAK's flush fails", Call::Flush, 1, Fault::Fails, 1, true, false, true, InputOutput,
     "ディスクの読み書きでエラーが起きました。"},
    {"the history copy's flush fails", Call::Flush, 2, Fault::Fails, 1, true, true, false,
     OverQuota, "ディスクの使用量の上限を超えています。"},
    {"the .BAK's rename fails", Call::Rename, 1, Fault::Fails, 1, true, false, true, ReadOnly,
     "ディスクかフォルダーが読み取り専用です。"},
    {"the history folder cannot be made", Call::MakeFolder, 1, Fault::Fails, 1, true, true, false,
     DiskFull, "ディスクの空き容量が足りません。"},
    {"the history copy's write fails", Call::Write, 2, Fault::Fails, 1, true, true, false, DiskFull,
     "ディスクの空き容量が足りません。"},
    {"every write fails", Call::Write, 1, Fault::Fails, EveryCallFromThen, true, false, false,
     ReadOnly, "ディスクかフォルダーが読み取り専用です。"},
};
INSTANTIATE_TEST_SUITE_P(EveryPlatform, SelectFaultTest, ::testing::ValuesIn(SelectEveryPlatform));

// The close fails, and the game saves before the editor can look again: the
// blocks' earlier bytes are not put back over the game's save, and the
// player is told that the write could not be undone.
TEST_F(CallFaultTest, AfterAFailedCloseNoOtherProgramsSaveIsUndone) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    form.Commands().Button2Click();
    recorder.Clear();
    std::vector<std::uint8_t> game;
    {
        CallFault fault(Call::Close, 1, Fault::Fails);
        fault.FailWith(DiskFull);
        fault.Then([&] {
            // The game's save changes a byte outside the blocks.
            game = fixture::ReadFileBytes(save);
            game[10] ^= 0x5A;
            fixture::WriteFileBytes(save, game);
        });
        form.Commands().Button3Click();
    }
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(recorder.Messages().back().Text,
              "セーブファイルへの書き込みに失敗し、元に戻せませんでした。バックアップから戻してくだ"
              "さい。\n"
              "ディスクの空き容量が足りません。");
    EXPECT_EQ(fixture::ReadFileBytes(save), game);
    EXPECT_FALSE(engine::State.Located);
}

// A backup whose copy cannot be flushed is not taken for one: an old .BAK
// stays as it was and the player hears of it.
TEST_F(CallFaultTest, ABackupThatCannotBeFlushedIsSaidAndTheOldOneStays) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    const std::string backup = dir.File("ヌビラカSA.BAK");
    const std::vector<std::uint8_t> older = {'o', 'l', 'd'};
    fixture::WriteFileBytes(backup, older);
    SaveFixture::Standard().WriteTo(save);
    {
        const CallFault fault(Call::Flush, 1, Fault::Fails);
        form.Select(save);
        ASSERT_GE(fault.Calls(), 1);
    }
    ASSERT_FALSE(recorder.Messages().empty());
    EXPECT_EQ(recorder.FirstLines().back(), engine::messages::BackupFailed);
    EXPECT_EQ(fixture::ReadFileBytes(backup), older);
    EXPECT_TRUE(engine::State.Located);
    EXPECT_EQ(testing_support::FolderEntries(dir.Path()),
              (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                        "ヌビラカSA.QXD"}));
}

// The restore under a fault at each of its calls in turn, the n-th for every
// n a restore without faults makes: either the copy is in the save's place
// and the save as it was is in the history, or the save is as it was; the
// history never holds anything else, and nothing is left beside the save.
struct RestoreCase {
    const char* what;
    Call call;
    Fault fault;
    int times;
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.what;
}

class RestoreFaultTest : public CallFaultTest, public ::testing::WithParamInterface<RestoreCase> {
protected:
    // A fresh folder holding the save as it is now and a history with one copy;
    // the save's path.
    std::string Lay(const std::string& name) {
        const std::filesystem::path folder = dir.Path() / engine::PathFromUtf8(name);
        const std::filesystem::path copyFolder =
            folder / engine::PathFromUtf8(testing_support::HistoryFolderName) /
            "2026-12-20 10-01-03.123";
        std::filesystem::create_directories(copyFolder);
        fixture::WriteFileBytes(testing_support::Utf8(copyFolder / "save.QXD"), copy);
        const std::string save = testing_support::Utf8(folder / "save.QXD");
        fixture::WriteFileBytes(save, now);
        copyPath = testing_support::Utf8(copyFolder / "save.QXD");
        return save;
    }

    const std::vector<std::uint8_t> copy = SaveFixture::Standard().Bytes();
    const std::vector<std::uint8_t> now = SaveFixture::Stamped(7).Bytes();
    std::string copyPath;
};

TEST_P(RestoreFaultTest, RestoresWithTheSaveKeptOrLeavesItAsItWas) {
    const RestoreCase& c = GetParam();
    int calls = 0;
    {
        const std::string save = Lay("clean");
        const CallFault counting(c.call, EveryCallFromThen, Fault::Fails);
        ASSERT_EQ(engine::RestoreFromCopy(save, copyPath), engine::RestoreOutcome::Restored);
        calls = counting.Calls();
    }
    ASSERT_GT(calls, 0) << "the restore makes no such call";
    int refused = 0;
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls));
        const std::string save = Lay(std::to_string(n));
        engine::RestoreOutcome outcome{};
        {
            const CallFault fault(c.call, n, c.fault, c.times);
            outcome = engine::RestoreFromCopy(save, copyPath);
        }
        const std::filesystem::path folder = engine::PathFromUtf8(save).parent_path();
        const auto history = testing_support::HistoryCopies(folder, "save.QXD");
        bool kept = false;
        for (const auto& filed : history) {
            EXPECT_TRUE(filed.Bytes == copy || filed.Bytes == now)
                << "a history copy of " << filed.Bytes.size() << " bytes in " << filed.Folder;
            kept = kept || filed.Bytes == now;
        }
        if (outcome == engine::RestoreOutcome::Restored) {
            EXPECT_EQ(fixture::ReadFileBytes(save), copy);
            EXPECT_TRUE(kept) << "the save as it was is lost";
        } else {
            ++refused;
            EXPECT_EQ(fixture::ReadFileBytes(save), now);
            // A fault is no game saving, and only an open fault a save not opened.
            EXPECT_NE(outcome, engine::RestoreOutcome::SaveBeingWritten);
            if (c.call != Call::Open) {
                EXPECT_EQ(outcome, engine::RestoreOutcome::Failed);
            }
        }
        EXPECT_EQ(testing_support::FolderEntries(folder),
                  (std::vector<std::string>{"save.QXD", testing_support::HistoryFolderName}));
    }
    // Not a result: how many of its calls a restore survives.
    std::cout << c.what << ": " << refused << " of " << calls << " refused\n";
}

const RestoreCase RestoreEveryPlatform[] = {
    {"an open fails", Call::Open, Fault::Fails, 1},
    {"every open from then on fails", Call::Open, Fault::Fails, EveryCallFromThen},
    {"a read fails", Call::Read, Fault::Fails, 1},
    // Reads that stop short agree with each other: never a whole save.
    {"every read from then on fails", Call::Read, Fault::Fails, EveryCallFromThen},
    {"every read from then on comes back short", Call::Read, Fault::Short, EveryCallFromThen},
    {"a write fails", Call::Write, Fault::Fails, 1},
    {"every write from then on comes back short", Call::Write, Fault::Short, EveryCallFromThen},
    {"a flush fails", Call::Flush, Fault::Fails, 1},
    {"a close fails", Call::Close, Fault::Fails, 1},
    {"a rename fails", Call::Rename, Fault::Fails, 1},
    {"a step of a folder's listing fails", Call::List, Fault::Fails, 1},
    {"a folder cannot be made", Call::MakeFolder, Fault::Fails, 1},
};
INSTANTIATE_TEST_SUITE_P(EveryPlatform, RestoreFaultTest,
                         ::testing::ValuesIn(RestoreEveryPlatform));

#ifndef _WIN32
const RestoreCase RestorePosixOnly[] = {
    {"a read is interrupted", Call::Read, Fault::Interrupted, 1},
    {"a write is interrupted", Call::Write, Fault::Interrupted, 1},
};
INSTANTIATE_TEST_SUITE_P(Posix, RestoreFaultTest, ::testing::ValuesIn(RestorePosixOnly));
#endif

// What the player is told when the restore cannot go on, through the form's menu.
class RestoreSaidTest : public CallFaultTest {
protected:
    void SetUp() override {
        CallFaultTest::SetUp();
        SaveFixture::Standard().WriteTo(save);
        form.Select(save);  // the history's first copy
        fixture::WriteFileBytes(save, later);
        recorder.Clear();
    }
    // The restore of the only copy, answered OK; the messages after the question.
    std::vector<std::string> Restore() {
        form.ChooseRowNext(0);
        form.Commands().MenuItemClick(editor::MenuItem::RestoreFromBackup);
        std::vector<std::string> said = recorder.FirstLines();
        if (!said.empty()) said.erase(said.begin());
        return said;
    }
    std::vector<std::vector<std::uint8_t>> History() const {
        std::vector<std::vector<std::uint8_t>> copies;
        for (const auto& copy : testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD"))
            copies.push_back(copy.Bytes);
        return copies;
    }

    const std::string save = dir.File("ヌビラカSA.QXD");
    const std::vector<std::uint8_t> later = SaveFixture::Stamped(3).Bytes();
};

// Full disk, read-only folder, the name limit: the save as it is now cannot
// go into the history, and so nothing is replaced.
TEST_F(RestoreSaidTest, ASaveThatCannotBeFiledIsNotReplaced) {
    const CallFault fault(Call::MakeFolder, 1, Fault::Fails);
    EXPECT_EQ(Restore(), std::vector<std::string>{engine::messages::RestoreFailed});
    EXPECT_EQ(fixture::ReadFileBytes(save), later);
    EXPECT_EQ(History(), std::vector<std::vector<std::uint8_t>>{SaveFixture::Standard().Bytes()});
}

// Each cause the restore meets is said on the line after its message. The
// faults start once the question is answered: the restore's own calls are counted.
struct RestoreCauseCase {
    const char* what;
    Call call;
    int n;
    int times;
    int error;
    const char* said;
};

void PrintTo(const RestoreCauseCase& c, std::ostream* out) {
    *out << c.what;
}

class RestoreCauseTest : public RestoreSaidTest,
                         public ::testing::WithParamInterface<RestoreCauseCase> {};

TEST_P(RestoreCauseTest, SaysTheCauseUnderTheMessage) {
    const RestoreCauseCase& c = GetParam();
    std::optional<CallFault> fault;
    std::vector<std::string> said;
    engine::InstallMessagePresenter([&](const engine::Message& message) {
        if (message.Buttons == engine::MessageButtons::Ok) {
            said.push_back(message.Text);
        } else {
            fault.emplace(c.call, c.n, Fault::Fails, c.times);
            fault->FailWith(c.error);
        }
        return engine::MessageAnswer::Ok;
    });
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(editor::MenuItem::RestoreFromBackup);
    ASSERT_TRUE(fault.has_value()) << "no question was asked";
    EXPECT_GE(fault->Calls(), c.n) << "the faulted call was never made";
    fault.reset();
    EXPECT_EQ(said, std::vector<std::string>{c.said});
    EXPECT_EQ(fixture::ReadFileBytes(save), later);
}

const RestoreCauseCase RestoreCauses[] = {
    // The first open reads the copy, the second opens the save for writing.
    {"the save may not be written", Call::Open, 2, 1, Denied,
     "ファイルのオープンに失敗しました。\nアクセスする権限がありません。"},
    {"no folder for the save as it is now", Call::MakeFolder, 1, 1, DiskFull,
     "バックアップから戻せませんでした。セーブファイルは元のままです。\n"
     "ディスクの空き容量が足りません。"},
    {"the save as it is now cannot be written", Call::Write, 1, 1, OverQuota,
     "バックアップから戻せませんでした。セーブファイルは元のままです。\n"
     "ディスクの使用量の上限を超えています。"},
    // The first rename files the save as it is now, the second replaces it.
    {"the replacing rename fails", Call::Rename, 2, 1, ReadOnly,
     "バックアップから戻せませんでした。セーブファイルは元のままです。\n"
     "ディスクかフォルダーが読み取り専用です。"},
#ifdef _WIN32
    // Refused at every try: another program holds the save.
    {"the save is held at every rename", Call::Rename, 2, EveryCallFromThen, Held,
     "ファイルのオープンに失敗しました。\nファイルが別のプログラムで使用中です。"},
#endif
};
INSTANTIATE_TEST_SUITE_P(EveryPlatform, RestoreCauseTest, ::testing::ValuesIn(RestoreCauses));

// The copy's open is the restore's first: a copy that cannot be read is a
// restore that failed, not a save that did not open.
TEST_F(RestoreSaidTest, ACopyThatCannotBeReadIsARestoreThatFailed) {
    const std::string copy = testing_support::Utf8(
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName) /
        engine::PathFromUtf8(
            testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD")[0].Folder) /
        engine::PathFromUtf8("ヌビラカSA.QXD"));
    {
        CallFault fault(Call::Open, 1, Fault::Fails);
        fault.FailWith(Denied);
        engine::SystemError cause;
        EXPECT_EQ(engine::RestoreFromCopy(save, copy, &cause), engine::RestoreOutcome::Failed);
        EXPECT_EQ(engine::CauseText(cause), "アクセスする権限がありません。");
    }
    EXPECT_EQ(fixture::ReadFileBytes(save), later);
    EXPECT_EQ(History(), std::vector<std::vector<std::uint8_t>>{SaveFixture::Standard().Bytes()});
}

// The game saves after the save as it was is filed and the copy's new file is
// flushed: the check right before the rename finds it, and the game's save stays.
TEST_F(RestoreSaidTest, AGameSaveBeforeTheRenameIsKeptAndSaid) {
    const std::vector<std::uint8_t> game = SaveFixture::Stamped(4).Bytes();
    {
        // The first flush is the history copy's, the second the new file's.
        CallFault fault(Call::Flush, 2, Fault::Passes);
        fault.Then([&] {
            // In place, as the game writes it.
            std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(save);
            std::copy(game.begin(), game.end(), bytes.begin());
            fixture::WriteFileBytes(save, bytes);
        });
        EXPECT_EQ(Restore(), std::vector<std::string>{engine::messages::SaveBeingWritten});
        ASSERT_EQ(fault.Calls(), 2);
    }
    EXPECT_EQ(fixture::ReadFileBytes(save), game);
    EXPECT_EQ(History(),
              (std::vector<std::vector<std::uint8_t>>{SaveFixture::Standard().Bytes(), later}));
    EXPECT_EQ(testing_support::FolderEntries(dir.Path()),
              (std::vector<std::string>{testing_support::HistoryFolderName, "ヌビラカSA.BAK",
                                        "ヌビラカSA.QXD"}));
}

#ifndef _WIN32
// A game that opens its save to write it while the restore writes the new
// file is in the middle of a save when the last check looks: under the read
// lease nothing is replaced, though not a byte has changed yet.
TEST_F(RestoreSaidTest, AGameInTheMiddleOfASaveAtTheLastCheckStopsTheRestore) {
    int held = -1;
    {
        // The first flush is the history copy's, the second the new file's.
        CallFault fault(Call::Flush, 2, Fault::Passes);
        fault.Then([&] { held = ::open(save.c_str(), O_WRONLY | O_CLOEXEC); });
        EXPECT_EQ(Restore(), std::vector<std::string>{engine::messages::SaveBeingWritten});
        ASSERT_EQ(fault.Calls(), 2);
    }
    ASSERT_GE(held, 0);
    ::close(held);
    EXPECT_EQ(fixture::ReadFileBytes(save), later);
    EXPECT_EQ(History(),
              (std::vector<std::vector<std::uint8_t>>{SaveFixture::Standard().Bytes(), later}));
}

// The game writes its save into the file it holds open in the moment of the
// rename: that save is in the history, not lost with the old file. Where the
// file system has leases, one held open so is being written and no restore
// begins; without them it may stay open across the restore.
TEST_F(RestoreSaidTest, AGameSaveDuringTheRenameGoesIntoTheHistory) {
    const std::vector<std::uint8_t> game = SaveFixture::Stamped(4).Bytes();
    const int held = ::open(save.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    engine::RefuseLeases(true);
    {
        // The first rename is the history copy's, the second the restore's.
        CallFault fault(Call::Rename, 2, Fault::Passes);
        fault.Then([&] {
            ASSERT_EQ(::pwrite(held, game.data(), game.size(), 0),
                      static_cast<ssize_t>(game.size()));
        });
        EXPECT_EQ(Restore(), std::vector<std::string>{engine::messages::Restored});
        ASSERT_GE(fault.Calls(), 2);
    }
    engine::RefuseLeases(false);
    ::close(held);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    const auto copies = History();
    ASSERT_GE(copies.size(), 3u);
    EXPECT_EQ(copies[1], later);
    EXPECT_EQ(copies[2], game);
}
#endif

}  // namespace
