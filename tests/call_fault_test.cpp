// The file system's faults at each system call of Execute and of Select's
// backup: whatever fails, the save ends byte for byte as it should and the
// player is told what happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/call_faults.h"
#include "fixture/save_fixture.h"
#include "tests/form_test.h"

namespace {

using fixture::Call;
using fixture::CallFault;
using fixture::EveryCallFromThen;
using fixture::Fault;
using fixture::SaveFixture;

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
        const CallFault fault(c.call, c.n, c.fault, c.times);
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
    EXPECT_EQ(engine::State.Located, written);
    if (written) {
        EXPECT_EQ(engine::State.FileBytes, after);
        return;
    }
    // Nothing of the edit waits in the buffers for a later Execute.
    EXPECT_EQ(engine::BlockToWrite<engine::ParameterBlock::StatusBlock>().Gold(),
              fixture::KnownGold);
}

const char* const Done = engine::messages::EditDone;
const char* const Failed = engine::messages::WriteFailed;
const char* const NotUndone = engine::messages::UndoFailed;

const ExecuteCase EveryPlatform[] = {
    {"the first block's write fails", Call::Write, 1, Fault::Fails, 1, Failed, Ends::AsItWas},
    {"the third block's write fails, its undo goes through", Call::Write, 3, Fault::Fails, 1,
     Failed, Ends::AsItWas},
    // As on a full copy-on-write disk: the first two blocks stay edited.
    {"every write from the third block's on fails", Call::Write, 3, Fault::Fails, EveryCallFromThen,
     NotUndone, Ends::NeitherOne},
    {"a write comes back short", Call::Write, 1, Fault::Short, 1, Done, Ends::Edited},
    {"every write from the second on comes back short", Call::Write, 2, Fault::Short,
     EveryCallFromThen, Done, Ends::Edited},
    {"the check's read comes back short", Call::Read, 1, Fault::Short, 1, Done, Ends::Edited},
    {"the read-back comes back short", Call::Read, 2, Fault::Short, 1, Done, Ends::Edited},
    {"the flush fails, the undo's does not", Call::Flush, 1, Fault::Fails, 1, Failed,
     Ends::AsItWas},
    // The bytes read back are the old ones, but whether they reached the disk is not known.
    {"every flush fails", Call::Flush, 1, Fault::Fails, EveryCallFromThen, NotUndone,
     Ends::AsItWas},
    {"the close fails", Call::Close, 1, Fault::Fails, 1, Failed, Ends::AsItWas},
};
INSTANTIATE_TEST_SUITE_P(EveryPlatform, ExecuteFaultTest, ::testing::ValuesIn(EveryPlatform));

#ifndef _WIN32
const ExecuteCase PosixOnly[] = {
    {"a write is interrupted", Call::Write, 1, Fault::Interrupted, 1, Done, Ends::Edited},
    {"reads are interrupted", Call::Read, 1, Fault::Interrupted, 3, Done, Ends::Edited},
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
        const CallFault fault(c.call, c.n, c.fault, c.times);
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
        // Its second line names the backup that is missing.
        const std::string text = recorder.Messages().back().Text;
        const std::string which = text.substr(text.find('\n') + 1);
        EXPECT_EQ(
            which.substr(0, which.find('\n')),
            !c.bakMade && !c.historyCopyMade ? ".BAK ファイルも履歴のコピーも作成できませんでした。"
            : !c.bakMade ? "作成できなかったのは .BAK ファイルです。履歴のコピーは作成しました。"
                         : "作成できなかったのは履歴のコピーです。.BAK ファイルは作成しました。");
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
    {"the .BAK's write fails", Call::Write, 1, Fault::Fails, 1, true, false, true},
    {"the .BAK's flush fails", Call::Flush, 1, Fault::Fails, 1, true, false, true},
    {"the history copy's flush fails", Call::Flush, 2, Fault::Fails, 1, true, true, false},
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
        fault.Then([&] {
            // The game's save changes a byte outside the blocks.
            game = fixture::ReadFileBytes(save);
            game[10] ^= 0x5A;
            fixture::WriteFileBytes(save, game);
        });
        form.Commands().Button3Click();
    }
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(recorder.Messages().back().Text, engine::messages::UndoFailed);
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

}  // namespace
