// Faults between Select and Execute: the save file is never damaged and
// nothing is half-written. Permission cases run as an unprivileged user,
// since root's access is never refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/engine_test_support.h"
#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"

namespace {

using engine::MessageIcon;
using fixture::SaveFixture;
using testing_support::EngineTest;
using testing_support::ExpectOnlyMessage;

constexpr uid_t Nobody = 65534;

class FaultTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        save = dir.File("ヌビラカSA.QXD");
        SaveFixture::Standard().WriteTo(save);
    }

    // Runs the body as a user without privileges: as root, in a child that
    // gives them up, with the folder and file handed to that user first.
    void RunUnprivileged(const std::function<void()>& body) {
        if (geteuid() != 0) {
            body();
            return;
        }
        for (const std::filesystem::path& path : {dir.Path(), engine::PathFromUtf8(save)}) {
            ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(3);
            body();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
    }

    void Edit() {
        engine::EditRequest request;
        request.Gold = 65535;
        request.GoldTicked = true;
        request.Cards = 50;
        request.CardsTicked = true;
        engine::ApplyEdits(request);
    }

    std::string save;
};

TEST_F(FaultTest, AFileDeletedAfterSelectIsNotWrittenNorMadeAgain) {
    ASSERT_TRUE(Select(save));
    std::filesystem::remove(save);
    Edit();
    EXPECT_FALSE(engine::WriteParameterBlocks());
    ExpectOnlyMessage(recorder, engine::messages::OpenFailed, MessageIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(save));
}

TEST_F(FaultTest, AFileReplacedAfterSelectIsNotWritten) {
    for (const std::size_t size : {std::size_t(1400), std::size_t(1600)}) {
        SCOPED_TRACE(size);
        SaveFixture::Standard().WriteTo(save);
        ASSERT_TRUE(Select(save));
        SaveFixture replacement = SaveFixture::Standard();
        replacement.Bytes().resize(size, 0xE5);
        const std::string other = dir.File("newer.QXD");
        replacement.WriteTo(other);
        std::filesystem::rename(other, save);  // as a game writing a new file over the old

        Edit();
        EXPECT_FALSE(engine::WriteParameterBlocks());
        ExpectOnlyMessage(recorder, engine::messages::ChangedSinceSelect, MessageIcon::Exclamation);
        EXPECT_EQ(fixture::ReadFileBytes(save), replacement.Bytes());
        recorder.Clear();
    }
}

TEST_F(FaultTest, AFileMadeReadOnlyAfterSelectIsNotWritten) {
    RunUnprivileged([this] {
        ASSERT_TRUE(Select(save));
        ASSERT_EQ(chmod(engine::PathFromUtf8(save).c_str(), 0444), 0);
        Edit();
        EXPECT_FALSE(engine::WriteParameterBlocks());
        ExpectOnlyMessage(recorder, engine::messages::OpenFailed, MessageIcon::Error);
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    });
}

TEST_F(FaultTest, AReadOnlyFileCannotBeSelected) {
    RunUnprivileged([this] {
        ASSERT_EQ(chmod(engine::PathFromUtf8(save).c_str(), 0444), 0);
        engine::SetSaveFileName(save);
        EXPECT_FALSE(engine::ReadSaveImage());
        ExpectOnlyMessage(recorder, engine::messages::OpenFailed, MessageIcon::Error);
        EXPECT_FALSE(engine::State.Located);
    });
}

TEST_F(FaultTest, AReadOnlyFolderGetsNoBackupSilentlyButTheEditStillLands) {
    RunUnprivileged([this] {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
        ASSERT_TRUE(Select(save));
        EXPECT_TRUE(recorder.Messages().empty());
        EXPECT_FALSE(std::filesystem::exists(dir.File("ヌビラカSA.BAK")));
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());

        Edit();
        ASSERT_TRUE(engine::WriteParameterBlocks());
        const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(save);
        EXPECT_EQ(bytes.size(), SaveFixture::StandardSize);
        const std::size_t gold = SaveFixture::BlockStart(engine::ParameterBlock::StatusBlock,
                                                         SaveFixture::StandardMarkerAt[0]);
        EXPECT_EQ(engine::ReadWord16(bytes.data() + gold), 65535);
    });
}

}  // namespace
