// A save of another owner gets no lease (EACCES): Select and Execute then
// take it by the rule without one, and neither refuses it as busy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/backup_test.h"

namespace {

using engine::State;

class AnotherOwnersSaveTest : public testing_support::MakeBackupTest {
protected:
    void TearDown() override {
        engine::InstallBetweenReadsProbe(nullptr);
        engine::InstallWhileLeasedProbe(nullptr);
        MakeBackupTest::TearDown();
    }
    // How often Select read again after a wait, and read under a lease.
    struct Reads {
        int again = 0;
        int leased = 0;
    };
    Reads SelectCounting() {
        Reads reads;
        engine::InstallBetweenReadsProbe([&] { ++reads.again; });
        engine::InstallWhileLeasedProbe([&] { ++reads.leased; });
        recorder.Clear();
        EXPECT_TRUE(Select(save));
        EXPECT_TRUE(recorder.Messages().empty());
        return reads;
    }
};

TEST_F(AnotherOwnersSaveTest, IsReadByItsTimesAndWrittenByTheCheckAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "a save of another owner needs a run as root to make";
    // The save stays root's, writable by all; the folder is handed over for the backups.
    ASSERT_EQ(chmod(engine::PathFromUtf8(save).c_str(), 0666), 0);
    testing_support::RunUnprivileged({dir.Path()}, [this] {
        fixture::WriteFileBytes(save, Version(1));
        const Reads fresh = SelectCounting();
        EXPECT_EQ(fresh.leased, 0);
        EXPECT_EQ(fresh.again, 1) << "changed just now: read again once, and the two agreed";
        EXPECT_EQ(fixture::ReadFileBytes(backup), Version(1));

        engine::SaveFile file(save);
        std::this_thread::sleep_for(file.TimeGranularity() + engine::SelectChangeMargin +
                                    std::chrono::milliseconds{20});
        const Reads settled = SelectCounting();
        EXPECT_EQ(settled.leased, 0);
        EXPECT_EQ(settled.again, 0) << "changed a while ago: one read";

        recorder.Clear();
        EXPECT_TRUE(engine::WriteParameterBlocks());
        EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_EQ(fixture::ReadFileBytes(save), State.FileBytes);
    });
}

}  // namespace
