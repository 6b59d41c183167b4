// Backup cases that need Windows: a backup that another handle holds open
// without letting it be replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/backup_test.h"

namespace {

using engine::PathFromUtf8;
using fixture::SaveFixture;
using testing_support::MakeBackupTest;
using Copies = std::vector<std::vector<std::uint8_t>>;

TEST_F(MakeBackupTest, ABackupHeldOpenWithoutDeleteSharingStaysAsItWasAndItIsSaid) {
    fixture::WriteFileBytes(backup, OldBackup());
    const HANDLE held =
        CreateFileW(PathFromUtf8(backup).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool selected = Select(save);
    CloseHandle(held);

    EXPECT_TRUE(selected);
    testing_support::ExpectOnlyMessage(recorder, "バックアップファイルを作成できませんでした。",
                                       engine::MessageIcon::Exclamation);
    EXPECT_EQ(fixture::ReadFileBytes(backup), OldBackup());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                                   "ヌビラカSA.QXD"}));
    EXPECT_EQ(HistoryBytes(), Copies{SaveFixture::Standard().Bytes()});
}

}  // namespace
