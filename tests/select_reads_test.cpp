// Select's read of the save. Under a lease (Linux) one read is one whole
// save. Without one, a save that changed long enough ago is read once; one
// changed just now is read again until two reads in a row agree, a few times
// at most, and then the player is told the save is being written and nothing
// is backed up. An empty save, or one whose length changes, is being written.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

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
        engine::InstallWhileLeasedProbe(nullptr);
        engine::RefuseLeases(false);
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
    std::vector<std::uint8_t> BackupNow() const {
        return Exists(backup) ? fixture::ReadFileBytes(backup) : std::vector<std::uint8_t>{};
    }
    // Long enough after its last change for the time rule to take one read.
    void WaitUntilSettled() {
        engine::SaveFile file(save, engine::FileSharing::Shared, engine::FileAccess::ReadOnly);
        std::this_thread::sleep_for(file.TimeGranularity() + engine::SelectChangeMargin +
                                    std::chrono::milliseconds{20});
    }
    // Said busy, nothing located or backed up, and Execute writes nothing.
    void ExpectBusyAndNothingTaken(const std::vector<std::uint8_t>& backupBefore,
                                   std::size_t copiesBefore) {
        testing_support::ExpectOnlyMessage(recorder, engine::messages::SaveBeingWritten,
                                           MessageIcon::Exclamation);
        EXPECT_FALSE(State.Located);
        EXPECT_EQ(BackupNow(), backupBefore);
        EXPECT_EQ(History().size(), copiesBefore);
        const std::vector<std::uint8_t> left = fixture::ReadFileBytes(save);
        recorder.Clear();
        EXPECT_FALSE(engine::WriteParameterBlocks());
        EXPECT_EQ(fixture::ReadFileBytes(save), left);
    }

    int version = 0;
};

TEST_F(SelectReadsTest, WithoutALeaseAFileChangedJustNowIsTakenOnceTwoReadsInARowAgree) {
    engine::RefuseLeases(true);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saves);
        fixture::WriteFileBytes(save, Version(version));  // changed just now
        recorder.Clear();
        const std::vector<std::uint8_t> backupBefore = BackupNow();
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
            EXPECT_EQ(asked, MaxSelectReads - 1);
            ExpectBusyAndNothingTaken(backupBefore, copiesBefore);
        }
    }
}

// The first Select of a save that is being written leaves nothing behind.
TEST_F(SelectReadsTest, WithoutALeaseASaveNeverReadAlikeTwiceIsNeitherLocatedNorBackedUp) {
    engine::RefuseLeases(true);
    EXPECT_EQ(SelectWhileSaving(1000), MaxSelectReads - 1);
    testing_support::ExpectOnlyMessage(recorder, engine::messages::SaveBeingWritten,
                                       MessageIcon::Exclamation);
    EXPECT_FALSE(State.Located);
    EXPECT_EQ(Entries(), std::vector<std::string>{"ヌビラカSA.QXD"});
}

// One read and no wait: under the lease whenever it is had, by the times
// when the last change is old enough.
TEST_F(SelectReadsTest, ASaveNoOneWritesIsReadOnceWithoutAWait) {
    struct Case {
        const char* name;
        bool leases;
        bool settled;
    };
    const Case cases[] = {
#ifndef _WIN32
        {"lease, changed just now", true, false},
#endif
        {"no lease, changed a while ago", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefuseLeases(!c.leases);
        fixture::WriteFileBytes(save, Version(++version));
        if (c.settled) WaitUntilSettled();
        int leasedReads = 0;
        engine::InstallWhileLeasedProbe([&] { ++leasedReads; });
        recorder.Clear();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(SelectWhileSaving(0), 0) << "read again";
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(leasedReads, c.leases ? 1 : 0);
        EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_TRUE(State.Located);
        EXPECT_EQ(fixture::ReadFileBytes(backup), Version(version));
        // Not a timing goal: a wait would be at least this long.
        EXPECT_LT(took, engine::SelectRereadAfter * 100) << "took far more than one read";
    }
}

// A game that empties its save before it writes it anew: never a part taken.
TEST_F(SelectReadsTest, AnEmptySaveOrOneWhoseLengthChangesIsBeingWritten) {
    struct Case {
        const char* name;
        bool leases;
        std::vector<std::uint8_t> found;  // what the open finds
        std::vector<std::uint8_t> next;   // written between the reads, if not empty
    };
    const std::vector<std::uint8_t> whole = Version(7);
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 300);
    const Case cases[] = {
#ifndef _WIN32
        {"empty, lease", true, {}, {}},
#endif
        {"empty, no lease", false, {}, {}},
        {"shortened, no lease", false, whole, cut},
        {"lengthened, no lease", false, cut, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefuseLeases(!c.leases);
        fixture::WriteFileBytes(save, c.found);
        recorder.Clear();
        const std::vector<std::uint8_t> backupBefore = BackupNow();
        const std::size_t copiesBefore = History().size();
        bool written = false;
        engine::InstallBetweenReadsProbe([&] {
            if (!c.next.empty() && !written) fixture::WriteFileBytes(save, c.next);
            written = true;
        });
        EXPECT_FALSE(Select(save));
        engine::InstallBetweenReadsProbe(nullptr);
        ExpectBusyAndNothingTaken(backupBefore, copiesBefore);
    }
}

}  // namespace
