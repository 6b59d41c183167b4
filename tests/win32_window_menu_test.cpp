// The form's menu above the window's system menu and on its own (a
// right-click in the form, the Menu key, Shift+F10): its items and their
// states however it opens, 元に戻す, and going back to a copy in the
// history through its list.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>

#include <functional>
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
using SeenItem = fixture::SeenMenuItem;

const std::string RestoreText(editor::MenuText(editor::MenuItem::RestoreFromBackup));
const std::string FolderText(editor::MenuText(editor::MenuItem::OpenBackupFolder));
const std::string AboutText(editor::MenuText(editor::MenuItem::About));

std::vector<SeenItem> FirstThree(std::vector<SeenItem> items) {
    if (items.size() > 3) items.resize(3);
    return items;
}

class Win32MenuTest : public Win32WindowTest {
protected:
    HMENU Menu() const { return GetSystemMenu(form->Handle(), FALSE); }
    // The first three entries as the system menu shows them when it opens:
    // as the window menu (Alt+Space), or as any popup (Wine's caption).
    std::vector<SeenItem> Opened(bool asWindowMenu = true) {
        const HMENU menu = Menu();
        SendMessageW(form->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(0, asWindowMenu ? TRUE : FALSE));
        return FirstThree(fixture::ItemsOf(menu));
    }
    void Choose(UINT position) {
        SendMessageW(form->Handle(), WM_SYSCOMMAND, GetMenuItemID(Menu(), position), 0);
    }
    // Opens a popup menu with `open`, records what it shows, then types
    // `mnemonic` in it (none: Escape, nothing chosen). With `screenshot`, what
    // the screen shows of the form and the menu is kept under that name.
    std::vector<SeenItem> Popup(const std::function<void()>& open, wchar_t mnemonic = 0,
                                const std::string& screenshot = {}) {
        std::vector<SeenItem> seen;
        const auto look = [&](HWND popup) {
            seen = fixture::ItemsOf(fixture::MenuOf(popup));
            if (!screenshot.empty()) {
                Sleep(200);  // drawn by then
                RECT both{}, frame{}, shown{};
                GetWindowRect(form->Handle(), &frame);
                GetWindowRect(popup, &shown);
                UnionRect(&both, &frame, &shown);
                fixture::SaveScreenshot(both, screenshot);
            }
            if (mnemonic != 0) {
                PostMessageW(popup, WM_CHAR, mnemonic, 0);
            } else {
                PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        };
        // Another test's program on the shared display may have taken the
        // activation; taking it back gives the focus to where the form last had it.
        if (GetFocus() == nullptr) SetFocus(form->Handle());
        {
            ModalWatcher menu([] { return fixture::FindPopupMenu(); }, look);
            open();
            EXPECT_TRUE(menu.Done()) << "no popup menu came and went";
        }
        fixture::Pump();
        return seen;
    }
    void RightClickOn(HWND control) {
        SendMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
        SendMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    // A key pressed and released with Shift held or not, as the loop gets it.
    void PressKey(WPARAM key, bool shift) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE before = keys[VK_SHIFT];
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        const bool system = key == VK_F10;
        Key(system ? WM_SYSKEYDOWN : WM_KEYDOWN, key);
        Key(system ? WM_SYSKEYUP : WM_KEYUP, key);
        keys[VK_SHIFT] = before;
        SetKeyboardState(keys);
    }
};

TEST_F(Win32MenuTest, TheItemsStandAboveTheSystemsOwnAndFollowTheFormsState) {
    const std::string& restore = RestoreText;
    const std::string& folderItem = FolderText;
    const std::string& about = AboutText;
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
    ASSERT_EQ(recorder->Messages().size(), 2u) << "the question, and that it is done";
    EXPECT_EQ(recorder->Messages()[0].Icon, engine::MessageIcon::Question);
    EXPECT_EQ(recorder->Messages()[1].Text, engine::messages::Restored);
    EXPECT_EQ(recorder->Messages()[1].Icon, engine::MessageIcon::Information);
    EXPECT_EQ(Bytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(FieldTexts()[0], "1234");
}

// Under Wine a right-click on the caption opens the system menu as a plain
// popup: its items' states are the form's however it opens.
TEST_F(Win32MenuTest, TheSystemMenusStatesAreSetHoweverItOpens) {
    const std::vector<SeenItem> nothingPicked{
        {RestoreText, false}, {FolderText, false}, {AboutText, true}};
    const std::vector<SeenItem> picked{{RestoreText, true}, {FolderText, true}, {AboutText, true}};
    EXPECT_EQ(Opened(true), nothingPicked);
    Select(WriteFile("ヌビラカSA.QXD", SaveFixture::Standard()));
    EXPECT_EQ(Opened(false), picked);

    // A state left stale, then a right-click on the caption, which the
    // system answers with the system menu.
    EnableMenuItem(Menu(), 0, MF_BYPOSITION | MF_GRAYED);
    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    POINT corner{0, 0};
    ClientToScreen(form->Handle(), &corner);
    const POINT caption{(frame.left + frame.right) / 2, (frame.top + corner.y) / 2};
    ASSERT_EQ(SendMessageW(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)),
              HTCAPTION);
    EXPECT_EQ(FirstThree(Popup([&] {
                  SendMessageW(form->Handle(), WM_CONTEXTMENU,
                               reinterpret_cast<WPARAM>(form->Handle()),
                               MAKELPARAM(caption.x, caption.y));
              })),
              picked);
}

// The form's own items, as the Qt window's context menu has them, wherever
// the player asks for a menu: a right-click in the form, the Menu key, Shift+F10.
TEST_F(Win32MenuTest, TheFormsMenuOpensOnARightClickTheMenuKeyAndShiftF10) {
    const std::vector<SeenItem> nothingPicked{
        {RestoreText, false}, {FolderText, false}, {AboutText, true}};
    EXPECT_EQ(Popup([&] { RightClickOn(Item(ControlId("Button1"))); }), nothingPicked);
    EXPECT_EQ(Popup([&] { RightClickOn(form->Handle()); }), nothingPicked);
    for (const int field : {0, 3}) {
        SCOPED_TRACE(field);
        SetFocus(field == 0 ? Item(ControlId("Button2")) : Edit(field));
        EXPECT_EQ(Popup([&] { PressKey(VK_APPS, false); }), nothingPicked);
        EXPECT_EQ(Popup([&] { PressKey(VK_F10, true); }), nothingPicked);
    }
    EXPECT_TRUE(recorder->Messages().empty());

    fixture::SaveScreenshot(form->Handle(), "win32-window-nothing-picked");
    Select(WriteFile("ヌビラカSA.QXD", SaveFixture::Standard()));
    fixture::SaveScreenshot(form->Handle(), "win32-window-picked");
    EXPECT_EQ(
        Popup([&] { RightClickOn(Item(ControlId("CheckBox2"))); }, L'\0', "win32-window-menu"),
        (std::vector<SeenItem>{{RestoreText, true}, {FolderText, true}, {AboutText, true}}));
    recorder->Clear();
    Popup([&] { RightClickOn(form->Handle()); }, L'a');  // バージョン情報(&A)
    ASSERT_EQ(recorder->Messages().size(), 1u);
    EXPECT_EQ(recorder->Messages()[0].Text.rfind("ヌビラカ Editor ", 0), 0u);
}

// 元に戻す: greyed until a save is picked, then the menu item's list, which
// starts on the newest copy that differs from the save.
TEST_F(Win32MenuTest, TheRestoreButtonOpensTheListOnceASaveIsPicked) {
    const HWND button = Item(ControlId("Button5"));
    EXPECT_FALSE(IsWindowEnabled(button));
    const std::string save = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(save);
    SaveFixture changed = SaveFixture::Standard();
    changed.PutWord(StandardStart(engine::ParameterBlock::StatusBlock), 10);
    changed.WriteTo(save);
    Select(save);
    EXPECT_TRUE(IsWindowEnabled(button));
    recorder->Clear();

    LRESULT count = 0, selected = -1;
    {
        ModalWatcher list(std::string(editor::RestoreDialog.Title), [&](HWND dialog) {
            const HWND box = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
            count = SendMessageW(box, LB_GETCOUNT, 0, 0);
            selected = SendMessageW(box, LB_GETCURSEL, 0, 0);
            Press(dialog, IDCANCEL);
        });
        SetFocus(button);
        Click(ControlId("Button5"));
        ASSERT_TRUE(list.Done());
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(selected, 1) << "the first copy; the newest is the save now";
    EXPECT_TRUE(recorder->Messages().empty());
    EXPECT_TRUE(IsWindowEnabled(button));
    // Greyed while its list was up, it has the focus back; another test's
    // program on the shared display may have taken the activation meanwhile,
    // and taking it back gives the focus to where the form last had it.
    if (GetFocus() == nullptr) SetFocus(form->Handle());
    EXPECT_EQ(GetFocus(), button);
}

}  // namespace
}  // namespace win32_window_tests
