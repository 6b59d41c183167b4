// Backup cases that need Windows: a backup that another handle holds open
// without letting it be replaced, and another editor's process beside this one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine/backup_history.h"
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
    testing_support::ExpectOnlyMessage(
        recorder,
        "バックアップファイルを作成できませんでした。\n"
        "作成できなかったのは .BAK ファイルです。履歴のコピーは作成しました。\n"
        "アクセスする権限がありません。",  // the rename refused, as Windows says it
        engine::MessageIcon::Exclamation);
    EXPECT_EQ(fixture::ReadFileBytes(backup), OldBackup());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ヌビラカ Editor バックアップ", "ヌビラカSA.BAK",
                                                   "ヌビラカSA.QXD"}));
    EXPECT_EQ(HistoryBytes(), Copies{SaveFixture::Standard().Bytes()});
}

// The other editor is this test program again, running only this test with
// its save named in the environment, so both select in one folder at once.
constexpr const wchar_t* OtherEditorsSave = L"NUBIRAKA_TEST_OTHER_EDITORS_SAVE";

TEST_F(MakeBackupTest, TwoEditorsSelectingInOneFolderBothMakeEveryBackup) {
    if (const wchar_t* other = _wgetenv(OtherEditorsSave)) {
        EXPECT_EQ(SelectChangedSaveRepeatedly(testing_support::Utf8(other), SelectsOfEachEditor),
                  0);
        return;
    }
    const std::filesystem::path other = PathFromUtf8(dir.File("ヌビラカSB.QXD"));
    wchar_t program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring command =
        std::wstring(L"\"") + program +
        L"\" --gtest_filter=MakeBackupTest.TwoEditorsSelectingInOneFolderBothMakeEveryBackup";
    ASSERT_TRUE(SetEnvironmentVariableW(OtherEditorsSave, other.c_str()));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION editor{};
    const bool started = CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &editor) != 0;
    SetEnvironmentVariableW(OtherEditorsSave, nullptr);
    ASSERT_TRUE(started);
    // This editor selects for as long as the other runs, and at least as often.
    int failed = 0, selects = 0;
    while (selects < SelectsOfEachEditor ||
           WaitForSingleObject(editor.hProcess, 0) == WAIT_TIMEOUT) {
        failed += SelectChangedSaveRepeatedly(save, 1, selects);
        ++selects;
    }
    DWORD exitCode = 1;
    GetExitCodeProcess(editor.hProcess, &exitCode);
    CloseHandle(editor.hProcess);
    CloseHandle(editor.hThread);
    EXPECT_EQ(exitCode, 0u) << "the other editor's Selects whose backup failed";
    EXPECT_EQ(failed, 0) << "of " << selects;
    ASSERT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSB.QXD").size(),
              engine::BackupHistoryCopiesPerSave);
}

}  // namespace
