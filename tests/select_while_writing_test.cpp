// Select while another program keeps rewriting the save, as a game that saves
// in a loop does: every backup is one whole save that program wrote, never
// part of one and part of the next; or nothing was backed up and the player
// was told the save is being written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"
#include "tests/helper_program.h"

namespace {

using engine::MessageIcon;
using fixture::SaveFixture;

constexpr int Selects = 200;

// One of the saves the writer wrote: every stamp the same generation and
// every other byte as SaveFixture::Stamped makes it.
bool IsOneWholeSave(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() == SaveFixture::StampedSize &&
           bytes == SaveFixture::Stamped(fixture::FirstStampIn(bytes)).Bytes();
}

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
    int notLocated = 0;
};

// How the game writes each save: rewrite_save's arguments after the path.
struct WriteCase {
    const char* name;
    std::vector<std::string> arguments;
};
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class SelectWhileWritingTest : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override {
        testing_support::ResetEngineState();
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    }
    void TearDown() override {
        form.Commands().CloseApp();
        testing_support::ResetEngineState();
    }

    testing_support::TempDir dir;
    testing_support::MessageRecorder recorder;
    fixture::ScriptedForm form;
    const std::string save = dir.File("save.QXD");
};

TEST_P(SelectWhileWritingTest, EachBackupIsOneWholeSaveOrTheSaveIsSaidToBeBusy) {
    SaveFixture::Stamped(0).WriteTo(save);
    const std::string backup = dir.File("save.BAK");
    HistoryWatch history(dir.Path());
    Outcome outcome;
    {
        std::vector<std::string> arguments{save};
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        const testing_support::HelperProgram game("rewrite_save", arguments);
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
                // Said why, and backed nothing up.
                ASSERT_EQ(messages.size(), 1u);
                const bool busy = messages[0].Text == engine::messages::SaveBeingWritten;
                ++(busy ? outcome.busy : outcome.notLocated);
                // A save caught emptied, in both reads, is no save at all.
                ASSERT_TRUE(busy || messages[0].Text == engine::messages::SearchFailed)
                    << messages[0].Text;
                EXPECT_EQ(messages[0].Icon, busy ? MessageIcon::Exclamation : MessageIcon::Error);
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
              << " busy, " << outcome.notLocated << " not located\n";
}

INSTANTIATE_TEST_SUITE_P(Writes, SelectWhileWritingTest,
                         ::testing::Values(WriteCase{"InPlace", {"in-place"}},
                                           WriteCase{"Truncate", {"truncate"}},
                                           // Time between saves for most reads to agree.
                                           WriteCase{"InPlaceWithPauses", {"in-place", "20"}}),
                         [](const ::testing::TestParamInfo<WriteCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
