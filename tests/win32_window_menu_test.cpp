// The form's menu above the window's system menu: its items and their
// states, and going back to a copy in the history through its list.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/form_layout.h"
#include "engine/messages.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using fixture::ModalWatcher;
using fixture::Press;
using fixture::SaveFixture;
using win32_window::ControlId;
using win32_window::Utf8;

struct SeenItem {
    std::string text;
    bool enabled;
    bool operator==(const SeenItem&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SeenItem& item) {
    return out << '"' << item.text << '"' << (item.enabled ? "" : " greyed");
}

class Win32MenuTest : public Win32WindowTest {
protected:
    HMENU Menu() const { return GetSystemMenu(form->Handle(), FALSE); }
    // The first three entries as the system menu shows them when it opens.
    std::vector<SeenItem> Opened() {
        const HMENU menu = Menu();
        SendMessageW(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(0, TRUE));
        std::vector<SeenItem> items;
        for (UINT position = 0; position < 3; ++position) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
            const UINT state = GetMenuState(menu, position, MF_BYPOSITION);
            items.push_back({Utf8(text), (state & (MF_GRAYED | MF_DISABLED)) == 0});
        }
        return items;
    }
    void Choose(UINT position) {
        SendMessageW(form->Handle(), WM_SYSCOMMAND, GetMenuItemID(Menu(), position), 0);
    }
};

TEST_F(Win32MenuTest, TheItemsStandAboveTheSystemsOwnAndFollowTheFormsState) {
    const std::string restore(editor::MenuText(editor::MenuItem::RestoreFromBackup));
    const std::string folderItem(editor::MenuText(editor::MenuItem::OpenBackupFolder));
    const std::string about(editor::MenuText(editor::MenuItem::About));
    EXPECT_EQ(Opened(),
              (std::vector<SeenItem>{{restore, false}, {folderItem, false}, {about, true}}));
    EXPECT_EQ(GetMenuState(Menu(), 3, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    // The system's own items stay below: Close among them.
    EXPECT_NE(GetMenuState(Menu(), SC_CLOSE, MF_BYCOMMAND), UINT(-1));

    Select(WriteFile("ヌビラカSA.QXD", SaveFixture::Standard()));
    EXPECT_EQ(Opened(),
              (std::vector<SeenItem>{{restore, true}, {folderItem, true}, {about, true}}));

    Choose(2);  // バージョン情報
    ASSERT_EQ(recorder->Messages().size(), 1u);
    EXPECT_EQ(recorder->Messages()[0].Icon, engine::MessageIcon::Information);
    EXPECT_EQ(recorder->Messages()[0].Text.rfind("ヌビラカ Editor ", 0), 0u);
}

TEST_F(Win32MenuTest, RestoreListsTheCopiesAndPutsTheChosenOneBack) {
    const std::string save = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(save);
    Click(ControlId("Button2"));
    Click(ControlId("Button3"));
    const std::vector<std::uint8_t> edited = Bytes(save);
    ASSERT_NE(edited, SaveFixture::Standard().Bytes());
    recorder->Clear();

    std::vector<std::string> rows;
    bool listHasFocus = false;
    {
        ModalWatcher list(std::string(editor::RestoreDialog.Title), [&](HWND dialog) {
            const HWND box = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
            const LRESULT count = SendMessageW(box, LB_GETCOUNT, 0, 0);
            for (LRESULT row = 0; row < count; ++row) {
                std::wstring text(
                    static_cast<std::size_t>(SendMessageW(box, LB_GETTEXTLEN, row, 0)), L'\0');
                SendMessageW(box, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
                rows.push_back(Utf8(text));
            }
            listHasFocus = SendMessageW(box, LB_GETCURSEL, 0, 0) == 0;
            Press(dialog, IDOK);
        });
        Choose(0);
        ASSERT_TRUE(list.Done());
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("資金 1234　HP 345"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find(editor::RestoreDialog.FirstMark), std::string::npos);
    EXPECT_TRUE(listHasFocus);
    ASSERT_FALSE(recorder->Messages().empty());
    EXPECT_EQ(recorder->Messages()[0].Icon, engine::MessageIcon::Question);
    EXPECT_EQ(recorder->FirstLines().size(), 1u) << "more than the question";
    EXPECT_EQ(Bytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(FieldTexts()[0], "1234");
}

}  // namespace
}  // namespace win32_window_tests
