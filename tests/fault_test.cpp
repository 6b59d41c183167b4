// Faults between Select and Execute: the save file is never damaged and
// nothing is half-written. Permission cases run unprivileged, since root's
// access is never refused.
#include "tests/fault_test.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"

namespace {

using engine::MessageIcon;
using fixture::SaveFixture;
using testing_support::ExpectOnlyMessage;
using testing_support::FaultTest;

TEST_F(FaultTest, AFileDeletedAfterSelectIsNotWrittenNorMadeAgain) {
    ASSERT_TRUE(Select(save));
    std::filesystem::remove(engine::PathFromUtf8(save));
    Edit();
    EXPECT_FALSE(engine::WriteParameterBlocks());
    ExpectOnlyMessage(recorder,
                      "ファイルのオープンに失敗しました。\n"
                      "ファイルまたはフォルダーが見つかりません。",
                      MessageIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(engine::PathFromUtf8(save)));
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
        // as a game writing a new file over the old
        std::filesystem::rename(engine::PathFromUtf8(other), engine::PathFromUtf8(save));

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
        testing_support::MakeReadOnly(engine::PathFromUtf8(save));
        Edit();
        EXPECT_FALSE(engine::WriteParameterBlocks());
        ExpectOnlyMessage(recorder,
                          "ファイルのオープンに失敗しました。\n"
                          "アクセスする権限がありません。",
                          MessageIcon::Error);
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    });
}

TEST_F(FaultTest, AReadOnlyFileCannotBeSelected) {
    RunUnprivileged([this] {
        testing_support::MakeReadOnly(engine::PathFromUtf8(save));
        engine::SetSaveFileName(save);
        EXPECT_FALSE(engine::ReadSaveImage());
        ExpectOnlyMessage(recorder,
                          "ファイルのオープンに失敗しました。\n"
                          "アクセスする権限がありません。",
                          MessageIcon::Error);
        EXPECT_FALSE(engine::State.Located);
    });
}

}  // namespace
