// Select while another program keeps rewriting the save, as a game that saves
// in a loop does: every backup is one whole save that program wrote, never
// part of one and part of the next; or nothing was backed up and the player
// was told the save is being written. A game holding its save open is always
// said to be writing it; on Linux a game that opens its save while Select
// reads it, or while Execute writes, waits and then saves whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"
#include "tests/helper_program.h"
#include "tests/writer_beside_test.h"

namespace {

using engine::MessageIcon;
using fixture::SaveFixture;
using testing_support::IsOneWholeSave;
using testing_support::WriteCase;

constexpr int Selects = 200;

// The stamps a file holds, for a failure's message.
std::string StampsIn(const std::vector<std::uint8_t>& bytes) {
    std::string stamps = std::to_string(bytes.size()) + " bytes, stamps";
    for (const std::size_t at : SaveFixture::StampAt) {
        if (at + 4 > bytes.size()) break;
        const std::vector<std::uint8_t> from(
            bytes.begin() + static_cast<long>(at) - static_cast<long>(SaveFixture::StampAt[0]),
            bytes.end());
        stamps += " " + std::to_string(fixture::FirstStampIn(from));
    }
    return stamps;
}

// What the history folder holds now: each copy's folder and whether it is one whole save.
class HistoryWatch {
public:
    explicit HistoryWatch(const std::filesystem::path& folder)
        : history_(folder / engine::PathFromUtf8(testing_support::HistoryFolderName)) {}

    // The copies' folders now; those not seen before are read and checked.
    std::set<std::string> Folders() {
        std::set<std::string> folders;
        if (!std::filesystem::is_directory(history_)) return folders;
        for (const std::string& name : testing_support::FolderEntries(history_)) {
            folders.insert(name);
            if (whole_.contains(name)) continue;
            const auto copy = history_ / engine::PathFromUtf8(name) / "save.QXD";
            whole_[name] = IsOneWholeSave(fixture::ReadFileBytes(testing_support::Utf8(copy)));
        }
        return folders;
    }
    bool Whole(const std::string& name) const { return whole_.at(name); }

private:
    std::filesystem::path history_;
    std::map<std::string, bool> whole_;
};

struct Outcome {
    int backedUp = 0;
    int busy = 0;
};

using SelectWhileWritingTest = testing_support::WriterBesideTest;

TEST_P(SelectWhileWritingTest, EachBackupIsOneWholeSaveOrTheSaveIsSaidToBeBusy) {
    SaveFixture::Stamped(0).WriteTo(save);
    const std::string backup = dir.File("save.BAK");
    HistoryWatch history(dir.Path());
    Outcome outcome;
    {
        const testing_support::HelperProgram game("rewrite_save", GameArguments());
        ASSERT_EQ(game.FirstLine(), "writing");
        std::vector<std::uint8_t> lastBackup;
        std::set<std::string> lastFolders;
        for (int select = 0; select < Selects; ++select) {
            SCOPED_TRACE("Select " + std::to_string(select));
            recorder.Clear();
            form.Select(save);
            const std::vector<std::uint8_t> backupNow =
                std::filesystem::exists(engine::PathFromUtf8(backup))
                    ? fixture::ReadFileBytes(backup)
                    : std::vector<std::uint8_t>{};
            const std::set<std::string> folders = history.Folders();
            const auto& messages = recorder.Messages();
            if (messages.empty()) {
                ++outcome.backedUp;
                ASSERT_TRUE(engine::State.Located);
                ASSERT_TRUE(IsOneWholeSave(backupNow))
                    << "the .BAK mixes saves: " << StampsIn(backupNow);
                for (const std::string& folder : folders)
                    ASSERT_TRUE(history.Whole(folder)) << "history copy " << folder;
            } else {
                // Said why, and backed nothing up; a save caught emptied is
                // being written too.
                ASSERT_EQ(messages.size(), 1u);
                ASSERT_EQ(messages[0].Text, engine::messages::SaveBeingWritten);
                EXPECT_EQ(messages[0].Icon, MessageIcon::Exclamation);
                ++outcome.busy;
                ASSERT_FALSE(engine::State.Located);
                ASSERT_EQ(backupNow, lastBackup);
                ASSERT_EQ(folders, lastFolders);
            }
            lastBackup = backupNow;
            lastFolders = folders;
        }
    }
    // Not a result: how often the game's writes met the reads.
    std::cout << GetParam().name << ": " << outcome.backedUp << " backed up, " << outcome.busy
              << " busy\n";
}

INSTANTIATE_TEST_SUITE_P(Writes, SelectWhileWritingTest,
                         ::testing::Values(WriteCase{"InPlace", {"in-place"}},
                                           WriteCase{"Truncate", {"truncate"}},
                                           // Time between saves for most reads to agree.
                                           WriteCase{"InPlaceWithPauses", {"in-place", "20"}},
                                           // A game saving anew every 10 ms.
                                           WriteCase{"TruncateEvery10ms", {"truncate", "10"}},
                                           WriteCase{"RenameOver", {"rename"}}),
                         [](const ::testing::TestParamInfo<WriteCase>& row) {
                             return std::string(row.param.name);
                         });

using SaveHeldOpenTest = SelectWhileWritingTest;

// However long the game pauses in the middle of its save, it holds the file
// open for writing: the lease is refused (Linux), the probe that refuses to
// share writing fails (Windows).
TEST_F(SaveHeldOpenTest, AGameHoldingItsSaveOpenAcrossPausesIsSaidToBeWritingIt) {
    SaveFixture::Stamped(0).WriteTo(save);
    const testing_support::HelperProgram game("rewrite_save", {save, "in-place", "30"});
    ASSERT_EQ(game.FirstLine(), "writing");
    for (int select = 0; select < 20; ++select) {
        SCOPED_TRACE("Select " + std::to_string(select));
        recorder.Clear();
        form.Select(save);
        testing_support::ExpectOnlyMessage(recorder, engine::messages::SaveBeingWritten,
                                           MessageIcon::Exclamation);
        ASSERT_FALSE(engine::State.Located);
    }
    EXPECT_EQ(testing_support::FolderEntries(dir.Path()), std::vector<std::string>{"save.QXD"});
}

#ifndef _WIN32
// A game that opens its save while the editor holds a lease on it: its open
// waits until the lease is released, and its save then lands whole.
class LeaseHoldsTheGameBackTest : public SelectWhileWritingTest {
protected:
    void TearDown() override {
        engine::InstallWhileLeasedProbe(nullptr);
        engine::InstallWriteProbe(nullptr);
        game.reset();
        SelectWhileWritingTest::TearDown();
    }
    // The game starts to save, and is given a while to get through. Under a
    // read lease the file is seen not yet written; a write lease holds back
    // this program's own open as well, so Execute's read-back tells instead.
    void GameOpensNow(bool lookAtTheFile) {
        game.emplace("rewrite_save", std::vector<std::string>{save, "once"});
        ASSERT_EQ(game->FirstLine(), "opening");
        std::this_thread::sleep_for(std::chrono::milliseconds{100});
        if (!lookAtTheFile) return;
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Stamped(0).Bytes())
            << "the game wrote while the lease was held";
    }
    // The game's one save, whole, once its open got through.
    void ExpectTheGamesSaveLands() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{10};
        while (fixture::ReadFileBytes(save) != SaveFixture::Stamped(1).Bytes() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Stamped(1).Bytes())
            << StampsIn(fixture::ReadFileBytes(save));
    }

    std::optional<testing_support::HelperProgram> game;
};

TEST_F(LeaseHoldsTheGameBackTest, AGameOpeningDuringSelectsReadWaitsAndSavesAfterIt) {
    SaveFixture::Stamped(0).WriteTo(save);
    int opened = 0;
    engine::InstallWhileLeasedProbe([&] {
        if (opened++ == 0) GameOpensNow(true);
    });
    form.Select(save);
    engine::InstallWhileLeasedProbe(nullptr);
    ASSERT_EQ(opened, 1) << "no lease was had";
    EXPECT_TRUE(recorder.Messages().empty());
    ASSERT_TRUE(engine::State.Located);
    EXPECT_EQ(fixture::ReadFileBytes(dir.File("save.BAK")), SaveFixture::Stamped(0).Bytes());
    ExpectTheGamesSaveLands();
}

TEST_F(LeaseHoldsTheGameBackTest, AGameOpeningDuringExecuteWaitsAndSavesAfterIt) {
    SaveFixture::Stamped(0).WriteTo(save);
    form.Select(save);
    ASSERT_TRUE(engine::State.Located);
    form.Commands().Button2Click();
    recorder.Clear();
    bool opened = false;
    engine::InstallWriteProbe([&](engine::WriteMoment moment) {
        if (moment == engine::WriteMoment::CheckStarts && !opened) {
            opened = true;
            GameOpensNow(false);
        }
    });
    form.Commands().Button3Click();
    engine::InstallWriteProbe(nullptr);
    ASSERT_TRUE(opened);
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_EQ(recorder.Messages()[1].Text, engine::messages::EditDone) << "the editor's write";
    ExpectTheGamesSaveLands();
}
#endif

}  // namespace
