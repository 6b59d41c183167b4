// The save file while another program holds it open: holding it for writing,
// sharing reading and writing, it is being written, so Select takes nothing,
// yet an Execute after an earlier Select goes through; no sharing makes the
// open fail and nothing is written.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"
#include "tests/file_holder.h"

namespace {

using engine::MessageIcon;
using fixture::SaveFixture;
using testing_support::EngineTest;
using testing_support::ExpectOnlyMessage;
using testing_support::FileHolder;

class ShareModeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SaveFixture::Standard().WriteTo(save);
    }

    static void EditGold() {
        engine::EditRequest request;
        request.Gold = 999;
        request.GoldTicked = true;
        engine::ApplyEdits(request);
    }

    const std::string save = dir.File("ヌビラカSA.QXD");
};

TEST_F(ShareModeTest, AHolderThatSharesReadingAndWritingIsWritingTheSaveYetLetsExecuteThrough) {
    ASSERT_TRUE(Select(save));
    FileHolder holder(engine::PathFromUtf8(save), L"readwrite");
    ASSERT_TRUE(holder.Held());

    EXPECT_EQ(engine::LoadParameterBlocks(0)->Gold, fixture::KnownGold);
    EditGold();
    ASSERT_TRUE(engine::WriteParameterBlocks());
    EXPECT_TRUE(recorder.Messages().empty());

    SaveFixture expected = SaveFixture::Standard();
    expected.PutWord(SaveFixture::BlockStart(engine::ParameterBlock::StatusBlock,
                                             SaveFixture::StandardMarkerAt[0]),
                     999);
    EXPECT_EQ(fixture::ReadFileBytes(save), expected.Bytes());

    // Selected while it is held, it is a save the game is writing.
    EXPECT_FALSE(Select(save));
    ExpectOnlyMessage(recorder, engine::messages::SaveBeingWritten, MessageIcon::Exclamation);
}

TEST_F(ShareModeTest, AHolderThatSharesNothingMakesTheOpenFailAndNothingIsWritten) {
    ASSERT_TRUE(Select(save));
    EditGold();
    {
        FileHolder holder(engine::PathFromUtf8(save), L"none");
        ASSERT_TRUE(holder.Held());

        const std::string held =
            "ファイルのオープンに失敗しました。\nファイルが別のプログラムで使用中です。";
        EXPECT_FALSE(engine::ReadSaveImage());
        ExpectOnlyMessage(recorder, held, MessageIcon::Error);
        recorder.Clear();
        EXPECT_FALSE(engine::WriteParameterBlocks());
        ExpectOnlyMessage(recorder, held, MessageIcon::Error);
    }
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

}  // namespace
