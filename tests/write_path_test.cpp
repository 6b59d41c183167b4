// Execute's write on both platforms: only into the very file Select read and
// only while every byte of it is as Select read it; a close that fails leaves
// the file as it was, says so and clears Located.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/call_faults.h"
#include "fixture/save_fixture.h"
#include "tests/form_test.h"

namespace {

using engine::PathFromUtf8;
using fixture::SaveFixture;

class WritePathTest : public testing_support::FormTest {
protected:
    // Select of `bytes` at the save's name, Recommend, and the messages cleared.
    void SelectAndRecommend(const std::vector<std::uint8_t>& bytes) {
        fixture::WriteFileBytes(save, bytes);
        form.Select(save);
        ASSERT_TRUE(engine::State.Located);
        form.Commands().Button2Click();
        recorder.Clear();
    }
    std::vector<std::string> Texts() const { return recorder.FirstLines(); }
    void ExpectRefusedAsChanged() const {
        EXPECT_EQ(Texts(), (std::vector<std::string>{engine::messages::ConfirmEdit,
                                                     engine::messages::ChangedSinceSelect}));
        EXPECT_FALSE(engine::State.Located);
    }

    const std::string save = dir.File("ヌビラカSA.QXD");
    const std::string backup = dir.File("ヌビラカSA.BAK");
};

TEST_F(WritePathTest, AFailedCloseLeavesTheFileAsItWasAndSaysSo) {
    struct Case {
        const char* what;
        int failingCloses;  // the write's own, then the one that puts the bytes back
    };
    const Case cases[] = {{"the write's close", 1}, {"every close", fixture::EveryCallFromThen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectAndRecommend(SaveFixture::Standard().Bytes());
        {
            const fixture::CallFault fault(fixture::Call::Close, 1, fixture::Fault::Fails,
                                           c.failingCloses);
            form.Commands().Button3Click();
        }
        EXPECT_EQ(Texts(), (std::vector<std::string>{engine::messages::ConfirmEdit,
                                                     engine::messages::WriteFailed}));
        EXPECT_EQ(recorder.Messages().back().Icon, engine::MessageIcon::Error);
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
        EXPECT_FALSE(engine::State.Located);
    }
}

TEST_F(WritePathTest, AChangePastTheImageIsFoundAndNothingIsWritten) {
    SaveFixture longSave = SaveFixture::Standard();
    longSave.Bytes().resize(300000, 0xE5);
    SelectAndRecommend(longSave.Bytes());
    std::vector<std::uint8_t> game = longSave.Bytes();
    game[290000] = 0x11;
    {
        std::fstream file(PathFromUtf8(save), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(290000);
        file.put(0x11);
    }
    form.Commands().Button3Click();
    ExpectRefusedAsChanged();
    EXPECT_EQ(fixture::ReadFileBytes(save), game);
}

TEST_F(WritePathTest, AnotherFileWithTheSameBytesPutAtTheNameIsNotWritten) {
    struct Case {
        const char* what;
        bool backupLinked;  // the .BAK hard-linked at the save's name, or a copy renamed over it
    };
    const Case cases[] = {{"the backup linked at the name", true}, {"a copy renamed over", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(PathFromUtf8(backup));
        SelectAndRecommend(SaveFixture::Standard().Bytes());
        ASSERT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
        const std::string swapped = dir.File("swapped");
        if (c.backupLinked) {
            std::filesystem::create_hard_link(PathFromUtf8(backup), PathFromUtf8(swapped));
        } else {
            fixture::WriteFileBytes(swapped, SaveFixture::Standard().Bytes());
        }
        std::filesystem::rename(PathFromUtf8(swapped), PathFromUtf8(save));

        form.Commands().Button3Click();
        ExpectRefusedAsChanged();
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
        EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
    }
}

TEST_F(WritePathTest, AfterAWriteTheFileAsWrittenIsTheReference) {
    SelectAndRecommend(SaveFixture::Standard().Bytes());
    form.Commands().Button3Click();
    ASSERT_EQ(Texts(), (std::vector<std::string>{engine::messages::ConfirmEdit,
                                                 engine::messages::EditDone}));
    EXPECT_EQ(engine::State.FileBytes, fixture::ReadFileBytes(save));
    EXPECT_NE(engine::State.FileBytes, SaveFixture::Standard().Bytes());
}

}  // namespace
