// Select takes the file only once two whole reads in a row agree: the game
// saving between them makes it read again, a few times at most, and then the
// player is told the save is being written and nothing is backed up.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/backup_test.h"

namespace {

using engine::MaxSelectReads;
using engine::MessageIcon;
using engine::State;

class SelectReadsTest : public testing_support::MakeBackupTest {
protected:
    void TearDown() override {
        engine::InstallBetweenReadsProbe(nullptr);
        MakeBackupTest::TearDown();
    }
    // The game saves a new version of the file between Select's reads, the
    // first `saves` times; how many times it was asked.
    int SelectWhileSaving(int saves) {
        int asked = 0;
        engine::InstallBetweenReadsProbe([&] {
            if (asked++ < saves) fixture::WriteFileBytes(save, Version(++version));
        });
        Select(save);
        engine::InstallBetweenReadsProbe(nullptr);
        return asked;
    }
    bool Exists(const std::string& path) const {
        return std::filesystem::exists(engine::PathFromUtf8(path));
    }

    int version = 0;
};

TEST_F(SelectReadsTest, TheFileIsTakenOnceTwoReadsInARowAgree) {
    struct Case {
        int saves;
        bool taken;
    };
    const Case cases[] = {
        {0, true},
        {1, true},
        {MaxSelectReads - 2, true},  // the last two reads agree
        {MaxSelectReads - 1, false},
        {1000, false},  // a file that differs at every read
    };
    fixture::WriteFileBytes(save, Version(version));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saves);
        recorder.Clear();
        const std::vector<std::uint8_t> backupBefore =
            Exists(backup) ? fixture::ReadFileBytes(backup) : std::vector<std::uint8_t>{};
        const std::size_t copiesBefore = History().size();

        const int asked = SelectWhileSaving(c.saves);
        const std::vector<std::uint8_t> last = Version(version);
        if (c.taken) {
            EXPECT_TRUE(recorder.Messages().empty());
            EXPECT_EQ(asked, c.saves + 1) << "read again once the reads agreed";
            EXPECT_TRUE(State.Located);
            EXPECT_EQ(State.FileBytes, last);
            EXPECT_EQ(fixture::ReadFileBytes(backup), last);
            ASSERT_FALSE(History().empty());
            EXPECT_EQ(History().back().Bytes, last);
        } else {
            testing_support::ExpectOnlyMessage(recorder, engine::messages::SaveBeingWritten,
                                               MessageIcon::Exclamation);
            EXPECT_EQ(asked, MaxSelectReads - 1);
            EXPECT_FALSE(State.Located);
            EXPECT_EQ(Exists(backup) ? fixture::ReadFileBytes(backup) : std::vector<std::uint8_t>{},
                      backupBefore);
            EXPECT_EQ(History().size(), copiesBefore);
            // Execute refuses, and the game's save stays as the game left it.
            recorder.Clear();
            EXPECT_FALSE(engine::WriteParameterBlocks());
            EXPECT_EQ(fixture::ReadFileBytes(save), last);
        }
    }
}

// The first Select of a save that is being written leaves nothing behind.
TEST_F(SelectReadsTest, ASaveNeverReadAlikeTwiceIsNeitherLocatedNorBackedUp) {
    EXPECT_EQ(SelectWhileSaving(1000), MaxSelectReads - 1);
    testing_support::ExpectOnlyMessage(recorder, engine::messages::SaveBeingWritten,
                                       MessageIcon::Exclamation);
    EXPECT_FALSE(State.Located);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ヌビラカSA.QXD"});
}

}  // namespace
