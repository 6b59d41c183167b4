// The Windows form taking a save dropped on it, as Explorer drops one
// (WM_DROPFILES with the files in a DROPFILES block), the command line split
// as the program splits it, and Alt and a digit for each tick box.
#include <windows.h>
// After windows.h, which they build on.
#include <shlobj.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "editor/form_commands.h"
#include "editor/form_layout.h"
#include "engine/messages.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"
#include "win32_window/message_loop.h"
#include "win32_window/shell_files.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using editor::TickBox;
using engine::MessageIcon;
using fixture::ModalWatcher;
using fixture::Pump;
using fixture::SaveFixture;
using fixture::Text;
using win32_window::ControlId;
using win32_window::Wide;

// The files as Explorer hands them over: a DROPFILES block, then the wide
// names, each ended by a zero, and one zero more.
HDROP MakeDrop(const std::vector<std::string>& paths) {
    std::wstring names;
    for (const std::string& path : paths) {
        names += Wide(path);
        names += L'\0';
    }
    names += L'\0';
    const std::size_t bytes = names.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->fWide = TRUE;
    std::memcpy(reinterpret_cast<BYTE*>(block) + sizeof(DROPFILES), names.data(), bytes);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

bool Released(HDROP drop) {
    return GlobalFlags(drop) == GMEM_INVALID_HANDLE;
}

class Win32DropTest : public Win32WindowTest {
protected:
    void SetUp() override {
        Win32WindowTest::SetUp();
        save = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
        notSave = dir->File("メモ.txt");
        SaveFixture(600).WriteTo(notSave);
    }

    bool Ticked(TickBox box) const {
        return SendMessageW(Item(ControlId(box)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    std::string Caption() const { return Text(form->Handle()); }
    static std::string Backup(const std::string& path) {
        return path.substr(0, path.size() - 4) + ".BAK";
    }
    // Posted, as the shell posts it.
    HDROP Drop(const std::vector<std::string>& paths) {
        const HDROP drop = MakeDrop(paths);
        PostMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        Pump();
        return drop;
    }
    void ExpectSelected(const std::string& path) const {
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        EXPECT_EQ(Caption(), std::string(editor::FormLayout.Caption) + " - " + name);
        EXPECT_EQ(engine::State.SaveFileName, path);
    }

    std::string save;     // in the scratch folder's Japanese folder, not where the dialog starts
    std::string notSave;  // a file without the markers
};

TEST_F(Win32DropTest, TheFormTakesDroppedFiles) {
    EXPECT_NE(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

TEST_F(Win32DropTest, ADroppedSaveIsSelectedAndTheNextDialogStartsAtIt) {
    const HDROP drop = Drop({save});
    EXPECT_TRUE(Released(drop));
    ExpectSelected(save);
    ExpectMessages({});
    EXPECT_TRUE(engine::State.Located);
    EXPECT_EQ(FieldText(1), "1234");
    EXPECT_EQ(FieldText(2), "345");
    EXPECT_EQ(fixture::ReadFileBytes(Backup(save)), SaveFixture::Standard().Bytes());

    fixture::SeenDialog seen;
    {
        ModalWatcher dialog(fixture::DialogTitle, [&](HWND d) {
            seen = fixture::Inspect(d, form->Handle(), 0);
            fixture::Press(d, IDCANCEL);
        });
        Click(ControlId("Button1"));
        ASSERT_TRUE(dialog.Done());
    }
    EXPECT_EQ(seen.folder, folder);
    EXPECT_EQ(seen.fileName, "ヌビラカSA.QXD");
}

TEST_F(Win32DropTest, ADroppedFileThatIsNoSaveGivesSelectsMessage) {
    Drop({save});
    EXPECT_TRUE(Released(Drop({notSave})));
    ExpectMessages({{engine::messages::SearchFailed, MessageIcon::Error}});
    ExpectSelected(notSave);
    EXPECT_FALSE(engine::State.Located);
    EXPECT_EQ(FieldText(1), "1234") << "the values stay";
    EXPECT_FALSE(fixture::Exists(dir->File("メモ.BAK")));
}

TEST_F(Win32DropTest, OfSeveralDroppedFilesTheFirstIsTaken) {
    EXPECT_TRUE(Released(Drop({save, notSave})));
    ExpectSelected(save);
    ExpectMessages({});
    EXPECT_TRUE(engine::State.Located);
}

TEST_F(Win32DropTest, ADropWhileABoxOrTheDialogIsUpIsRefused) {
    Drop({save});
    DeleteFileW(Wide(Backup(save)).c_str());
    const std::string other = WriteFile("ヌビラカSB.QXD", SaveFixture::Standard());
    InstallFormMessageBoxes();  // the real boxes

    HDROP inBox = nullptr;
    {
        ModalWatcher box(fixture::BoxTitle, [&](HWND b) {
            inBox = MakeDrop({other});
            SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(inBox), 0);
            fixture::Press(b, IDCANCEL);
        });
        Click(ControlId("Button3"));
        EXPECT_TRUE(box.Done());
    }
    HDROP inDialog = nullptr;
    {
        ModalWatcher dialog(fixture::DialogTitle, [&](HWND d) {
            inDialog = MakeDrop({other});
            SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(inDialog), 0);
            fixture::Press(d, IDCANCEL);
        });
        Click(ControlId("Button1"));
        EXPECT_TRUE(dialog.Done());
    }
    Pump();
    EXPECT_TRUE(Released(inBox));
    EXPECT_TRUE(Released(inDialog));
    ExpectSelected(save);
    EXPECT_TRUE(engine::State.Located);
    EXPECT_FALSE(fixture::Exists(Backup(other)));
    EXPECT_FALSE(fixture::Exists(Backup(save)));
}

TEST(Win32CommandLine, TheArgumentsAreTakenWholeAsTheSystemSplitsThem) {
    using Arguments = std::vector<std::string>;
    EXPECT_EQ(win32_window::ArgumentsAfterProgram(L"nubiraka-editor.exe"), Arguments{});
    EXPECT_EQ(win32_window::ArgumentsAfterProgram(L"\"C:\\Program Files\\nubiraka-editor.exe\"  "),
              Arguments{});
    EXPECT_EQ(
        win32_window::ArgumentsAfterProgram(
            L"\"C:\\ゲーム\\nubiraka-editor.exe\" \"C:\\セーブ 置き場\\ヌビラカSA.QXD\" second"),
        (Arguments{"C:\\セーブ 置き場\\ヌビラカSA.QXD", "second"}));
    EXPECT_EQ(win32_window::ArgumentsAfterProgram(L"editor D:\\ヌビラカSB.QXD"),
              Arguments{"D:\\ヌビラカSB.QXD"});
}

// The thread's keys as if Alt were held while the key message comes.
class AltHeld {
public:
    AltHeld() {
        GetKeyboardState(saved_);
        BYTE held[256];
        std::memcpy(held, saved_, sizeof(held));
        held[VK_MENU] = held[VK_LMENU] = 0x80;
        SetKeyboardState(held);
    }
    ~AltHeld() { SetKeyboardState(saved_); }
    AltHeld(const AltHeld&) = delete;
    AltHeld& operator=(const AltHeld&) = delete;

private:
    BYTE saved_[256] = {};
};

class Win32AltDigitTest : public Win32DropTest, public ::testing::WithParamInterface<int> {};

TEST_P(Win32AltDigitTest, AltAndTheDigitToggleItsTickBoxAndNothingElse) {
    const auto box = static_cast<TickBox>(GetParam());
    const HWND focus = Item(ControlId("Button4"));
    SetFocus(focus);
    std::vector<bool> ticks;
    for (int i = 0; i < editor::TickBoxCount; ++i)
        ticks.push_back(Ticked(static_cast<TickBox>(i)));
    auto key = [&](UINT message, WPARAM code) {
        // Alt's context bit, as the system sets it for a key pressed with Alt.
        MSG queued{focus, message, code, message == WM_SYSKEYDOWN ? (1 | (1 << 29)) : 1, 0, {}};
        win32_window::DispatchFor(form->Handle(), queued);
        Pump();
    };
    // The main keys' digit '1' to '6' for CheckBox1 to CheckBox6 (its virtual-key code).
    const auto digit = static_cast<WPARAM>('1' + GetParam());
    {
        const AltHeld alt;
        key(WM_SYSKEYDOWN, digit);
        key(WM_SYSKEYUP, digit);
    }
    ticks[static_cast<std::size_t>(GetParam())] = !ticks[static_cast<std::size_t>(GetParam())];
    for (int i = 0; i < editor::TickBoxCount; ++i)
        EXPECT_EQ(Ticked(static_cast<TickBox>(i)), ticks[static_cast<std::size_t>(i)]) << i;
    // Another test's program on the shared display may have taken the activation
    // meanwhile; taking it back gives the focus to where the form last had it.
    if (GetFocus() == nullptr) SetFocus(form->Handle());
    EXPECT_EQ(GetFocus(), focus) << "the focus stays where it was";
    EXPECT_TRUE(IsWindow(form->Handle())) << "終了 was not pressed";

    // The keypad's digit with Alt types a character; the digit alone is no shortcut.
    {
        const AltHeld alt;
        key(WM_SYSKEYDOWN, VK_NUMPAD1 + static_cast<WPARAM>(GetParam()));
    }
    key(WM_KEYDOWN, digit);
    EXPECT_EQ(Ticked(box), ticks[static_cast<std::size_t>(GetParam())]);
}

INSTANTIATE_TEST_SUITE_P(TickBoxes, Win32AltDigitTest, ::testing::Range(0, editor::TickBoxCount),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return "CheckBox" + std::to_string(row.param + 1);
                         });

}  // namespace
}  // namespace win32_window_tests
