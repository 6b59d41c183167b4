// Select's open dialog: where it starts, what it offers, what it takes.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/messages.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using engine::MessageIcon;
using win32_window::ControlId;

TEST_F(Win32WindowTest, TheOpenDialogStartsInTheGameFolderAndOffersSaveFiles) {
    for (const char* name : {"ヌビラカSB.qxd", "ヌビラカ.QXD", "other.txt"}) {
        WriteFile(name, SaveFixture(20));
    }
    WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    GameFolderValue gameFolder(folder);
    MakeForm();  // the value is read at start
    recorder->Clear();
    gameFolder.Set(testing_support::Utf8(dir->Path()));  // too late: applied once, at start

    SeenDialog first;
    {
        ModalWatcher dialog(DialogTitle, [&first, this](HWND d) {
            first = Inspect(d, form->Handle(), 2);
            PickIn(d, "ヌビラカSA.QXD");
        });
        Click(ControlId("Button1"));
        ASSERT_TRUE(dialog.Done());
    }
    EXPECT_TRUE(first.ownedByTheForm);
    EXPECT_TRUE(first.formDisabled) << "the form takes no input while the dialog is open";
    EXPECT_EQ(first.folder, folder);
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(first.filters, (std::vector<std::string>{"ヌビラカ セーブファイル"}));
    EXPECT_EQ(first.listed, (std::vector<std::string>{"ヌビラカSA.QXD", "ヌビラカSB.qxd"}));
    EXPECT_EQ(Text(form->Handle()), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_EQ(FieldText(1), "1234");
    ExpectMessages({});

    // The next Select opens with the chosen file filled in; cancelling changes nothing.
    SeenDialog second;
    {
        ModalWatcher dialog(DialogTitle, [&second, this](HWND d) {
            second = Inspect(d, form->Handle(), 0);
            Press(d, IDCANCEL);
        });
        Click(ControlId("Button1"));
        ASSERT_TRUE(dialog.Done());
    }
    EXPECT_EQ(second.folder, folder);
    EXPECT_EQ(second.fileName, "ヌビラカSA.QXD");
    EXPECT_EQ(Text(form->Handle()), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    ExpectMessages({});
}

TEST_F(Win32WindowTest, ATypedNameNeedNotExistAndGetsTheDefaultExtension) {
    Select(PathOf("ヌビラカSC"));
    EXPECT_EQ(Text(form->Handle()), "ヌビラカ Editor - ヌビラカSC.QXD");
    ExpectMessages(
        {{"ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。",
          MessageIcon::Error}});
    EXPECT_FALSE(Exists(PathOf("ヌビラカSC.QXD"))) << "the file is never created";
}

}  // namespace
}  // namespace win32_window_tests
