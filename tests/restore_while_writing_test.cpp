// Restores while another program keeps saving in chunks, as a game does:
// every copy in the history, the save as it was before each restore among
// them, is one whole save that program wrote, never part of one and part of
// the next; a restore either happened or the player was told why not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "editor/form_view.h"
#include "engine/backup_restore.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"
#include "tests/helper_program.h"
#include "tests/writer_beside_test.h"

namespace {

using fixture::SaveFixture;
using testing_support::IsOneWholeSave;
using testing_support::WriteCase;

constexpr int Restores = 40;

using RestoreWhileWritingTest = testing_support::WriterBesideTest;

TEST_P(RestoreWhileWritingTest, EveryCopyFiledIsOneWholeSave) {
    SaveFixture::Stamped(0).WriteTo(save);
    form.Select(save);  // the first copy, which every restore goes back to
    ASSERT_TRUE(engine::State.Located);
    int restored = 0;
    int refused = 0;
    int same = 0;
    {
        const testing_support::HelperProgram game("rewrite_save", GameArguments());
        ASSERT_EQ(game.FirstLine(), "writing");
        for (int restore = 0; restore < Restores; ++restore) {
            SCOPED_TRACE("restore " + std::to_string(restore));
            const std::size_t copies = engine::RestorePointsOf(save).size();
            ASSERT_GE(copies, 1u);
            recorder.Clear();
            form.ChooseRowNext(copies - 1);  // the oldest
            form.Commands().MenuItemClick(editor::MenuItem::RestoreFromBackup);
            const std::vector<std::string> said = recorder.FirstLines();
            ASSERT_FALSE(said.empty());
            if (said.front() == engine::messages::SameAsNow) {
                // The save is that copy already, until the game saves again.
                ++same;
                std::this_thread::sleep_for(std::chrono::milliseconds{5});
                continue;
            }
            // After the question: that it is done, or the save is being
            // written (by the restore, or the Select after it), or on Windows
            // the game held it open at every try of the rename.
            bool done = false;
            for (std::size_t at = 1; at < said.size(); ++at) {
#ifdef _WIN32
                if (said[at] == engine::messages::OpenFailed) continue;
#endif
                if (said[at] == engine::messages::Restored) {
                    done = true;
                    continue;
                }
                ASSERT_EQ(said[at], engine::messages::SaveBeingWritten);
            }
            ++(done ? restored : refused);
            for (const auto& copy : testing_support::HistoryCopies(dir.Path(), "save.QXD")) {
                ASSERT_TRUE(IsOneWholeSave(copy.Bytes))
                    << "history copy " << copy.Folder << " mixes saves";
            }
        }
    }
    // Not a result: how often the game's writes met the restores.
    std::cout << GetParam().name << ": " << restored << " restored, " << refused
              << " with the save said to be written, " << same << " the copy already\n";
}

INSTANTIATE_TEST_SUITE_P(Writes, RestoreWhileWritingTest,
                         ::testing::Values(
                             // Four chunks 1 ms apart, a pause between saves.
                             WriteCase{"Reopen", {"reopen", "10", "4", "1"}},
                             WriteCase{"Truncate", {"truncate", "10", "4", "1"}},
                             WriteCase{"InPlace", {"in-place", "10", "4", "1"}},
                             // Time between saves for a restore to go through, under Wine too.
                             WriteCase{"ReopenWithLongerPauses", {"reopen", "60", "4", "1"}}),
                         [](const ::testing::TestParamInfo<WriteCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
