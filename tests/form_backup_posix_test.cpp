// Select in a folder the player may not write in, as a user who is not root.
#include <gtest/gtest.h>

#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace {

TEST(FormBackup, AFolderThatCannotBeWrittenShowsTheValuesAndThenSaysThereIsNoBackup) {
    testing_support::TempDir dir;
    const std::string save = dir.File("ヌビラカSA.QXD");
    fixture::SaveFixture::Standard().WriteTo(save);
    testing_support::RunUnprivileged({dir.Path(), engine::PathFromUtf8(save)}, [&] {
        testing_support::MakeReadOnly(dir.Path());
        testing_support::ResetEngineState();
        testing_support::MessageRecorder recorder;
        fixture::ScriptedForm form;
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
        form.Select(save);
        testing_support::ExpectOnlyMessage(recorder,
                                           "バックアップファイルを作成できませんでした。\n"
                                           ".BAK ファイルも履歴のコピーも作成できませんでした。\n"
                                           "アクセスする権限がありません。",
                                           engine::MessageIcon::Exclamation);
        EXPECT_EQ(form.FieldText(editor::NumberField::CSpinEdit1), "1234");
        EXPECT_EQ(form.FieldText(editor::NumberField::CSpinEdit2), "345");
        EXPECT_EQ(testing_support::FolderEntries(dir.Path()),
                  std::vector<std::string>{"ヌビラカSA.QXD"});
        form.Commands().CloseApp();
        testing_support::ResetEngineState();
    });
}

}  // namespace
