// Fault cases that only POSIX can set up: a folder without the right to
// write in it (on Windows the read-only mark of a folder does nothing).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "tests/fault_test.h"

namespace {

using fixture::SaveFixture;
using testing_support::FaultTest;

// Write permission on a POSIX folder governs making, renaming and removing names in it, not
// writing to a file already there. So the .BAK file and the history both fail, while the save can
// still be changed in place. Select returns true all the same, with the failure told in one
// message.
TEST_F(FaultTest, AReadOnlyFolderGetsNoBackupAndSaysSoButTheEditStillLands) {
    RunUnprivileged([this] {
        testing_support::MakeReadOnly(dir.Path());
        ASSERT_TRUE(Select(save));
        testing_support::ExpectOnlyMessage(recorder,
                                           "バックアップファイルを作成できませんでした。\n"
                                           ".BAK ファイルも履歴のコピーも作成できませんでした。\n"
                                           "アクセスする権限がありません。",
                                           engine::MessageIcon::Exclamation);
        recorder.Clear();
        EXPECT_FALSE(std::filesystem::exists(engine::PathFromUtf8(dir.File("ヌビラカSA.BAK"))));
        // The save is the only name left, so neither a history folder nor a temporary stayed
        // behind.
        EXPECT_EQ(testing_support::FolderEntries(dir.Path()),
                  std::vector<std::string>{"ヌビラカSA.QXD"});
        EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());

        Edit();
        ASSERT_TRUE(engine::WriteParameterBlocks());
        const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(save);
        EXPECT_EQ(bytes.size(), SaveFixture::StandardSize);
        const std::size_t status = SaveFixture::BlockStart(engine::ParameterBlock::StatusBlock,
                                                           SaveFixture::StandardMarkerAt[0]);
        // The gold lies at a fixed offset in the status block, which is found from the file's
        // first marker. It was 1234 in the standard file and is 65535 after Edit.
        EXPECT_EQ(fixture::WordAt(bytes, status + fixture::format::GoldAt), 65535);
    });
}

}  // namespace
