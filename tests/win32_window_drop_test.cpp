// The Windows form taking a save dropped on it, as Explorer drops one
// (WM_DROPFILES with the files in a DROPFILES block), the command line split
// as the program splits it, and Alt and a digit for each tick box.
#include <windows.h>
// After windows.h, which they build on.
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/form_commands.h"
#include "editor/form_layout.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"
#include "win32_window/Unit1.h"
#include "win32_window/control_ids.h"
#include "win32_window/message_loop.h"
#include "win32_window/shell_files.h"
#include "win32_window/wide_text.h"

using editor::TickBox;
using engine::MessageIcon;
using fixture::SaveFixture;
using win32_window::ControlId;
using win32_window::Utf8;
using win32_window::Wide;

namespace {

const std::string DialogTitle(editor::OpenDialog1.Title);
const std::string BoxTitle(engine::messages::Title);
// Only a guard against a test that would otherwise hang.
constexpr auto GiveUpAfter = std::chrono::seconds(30);

std::string Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

// What the form's loop does with what is queued; the WM_QUIT of a destroyed form is dropped.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        win32_window::DispatchFor(Form1 != nullptr ? Form1->Handle() : nullptr, message);
    }
}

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

HWND FindDialog(const std::string& title) {
    struct Search {
        std::wstring title;
        HWND found = nullptr;
    } search{Wide(title)};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (owner != GetCurrentProcessId() || std::wstring_view(name) != L"#32770" ||
                !IsWindowVisible(window) || Wide(Text(window)) != s.title) {
                return TRUE;
            }
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits, on a thread of its own, for the modal window with this title while
// the form's thread sits in its loop, and acts on it; one left open is cancelled.
class ModalWatcher {
public:
    ModalWatcher(std::string title, std::function<void(HWND)> act)
        : thread_([this, title = std::move(title), act = std::move(act)] {
              const auto deadline = std::chrono::steady_clock::now() + GiveUpAfter;
              HWND modal = nullptr;
              while (modal == nullptr && std::chrono::steady_clock::now() < deadline) {
                  modal = FindDialog(title);
                  if (modal == nullptr) Sleep(10);
              }
              if (modal == nullptr) return;
              act(modal);
              while (IsWindow(modal) && std::chrono::steady_clock::now() < deadline)
                  Sleep(10);
              if (IsWindow(modal)) {
                  PostMessageW(modal, WM_COMMAND, IDCANCEL, 0);
                  return;
              }
              done_ = true;
          }) {}
    ~ModalWatcher() { Join(); }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;
    bool Done() {
        Join();
        return done_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    std::atomic<bool> done_{false};
    std::thread thread_;
};

void Press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

HWND FileNameEdit(HWND dialog) {
    const HWND combo = GetDlgItem(dialog, cmb13);
    const auto edit = reinterpret_cast<HWND>(SendMessageW(combo, CBEM_GETEDITCONTROL, 0, 0));
    return edit != nullptr ? edit : combo;
}

class Win32DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FreeWorkAreas();
        testing_support::ResetEngineState();
        engine::InstallDefaultWorkAreaAllocator();
        dir = std::make_unique<testing_support::TempDir>();
        folder = dir->File("ドロップ");
        CreateDirectoryW(Wide(folder).c_str(), nullptr);
        save = folder + "\\ヌビラカSA.QXD";
        SaveFixture::Standard().WriteTo(save);
        notSave = dir->File("メモ.txt");
        SaveFixture(600).WriteTo(notSave);
        recorder = std::make_unique<testing_support::MessageRecorder>();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        ShowWindow(form->Handle(), SW_SHOW);
        Pump();
    }
    void TearDown() override {
        form.reset();
        Form1 = nullptr;
        Pump();
        recorder.reset();
        engine::FreeWorkAreas();
        dir.reset();
    }

    HWND Item(int id) const { return GetDlgItem(form->Handle(), id); }
    std::string FieldText(editor::NumberField field) const { return Text(Item(ControlId(field))); }
    bool Ticked(TickBox box) const {
        return SendMessageW(Item(ControlId(box)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    std::string Caption() const { return Text(form->Handle()); }
    static std::string Backup(const std::string& path) {
        return path.substr(0, path.size() - 4) + ".BAK";
    }
    static bool Exists(const std::string& path) {
        return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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
    void ExpectMessages(const std::vector<std::string>& texts) const {
        ASSERT_EQ(recorder->Messages().size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(recorder->Messages()[i].Text, texts[i]);
        }
    }

    std::unique_ptr<testing_support::TempDir> dir;
    std::string folder;  // a folder of the drop's own, not where the dialog would start
    std::string save;
    std::string notSave;
    std::unique_ptr<testing_support::MessageRecorder> recorder;
    std::unique_ptr<TForm1> form;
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
    EXPECT_EQ(FieldText(editor::NumberField::CSpinEdit1), "1234");
    EXPECT_EQ(FieldText(editor::NumberField::CSpinEdit2), "345");
    EXPECT_EQ(fixture::ReadFileBytes(Backup(save)), SaveFixture::Standard().Bytes());

    std::string dialogFolder;
    std::string dialogName;
    {
        ModalWatcher dialog(DialogTitle, [&](HWND d) {
            wchar_t path[MAX_PATH] = {};
            SendMessageW(d, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
            dialogFolder = Utf8(path);
            dialogName = Text(FileNameEdit(d));
            Press(d, IDCANCEL);
        });
        SendMessageW(Item(ControlId("Button1")), BM_CLICK, 0, 0);
        ASSERT_TRUE(dialog.Done());
    }
    EXPECT_EQ(dialogFolder, folder);
    EXPECT_EQ(dialogName, "ヌビラカSA.QXD");
}

TEST_F(Win32DropTest, ADroppedFileThatIsNoSaveGivesSelectsMessage) {
    Drop({save});
    EXPECT_TRUE(Released(Drop({notSave})));
    ExpectMessages({engine::messages::SearchFailed});
    EXPECT_EQ(recorder->Messages()[0].Icon, MessageIcon::Error);
    ExpectSelected(notSave);
    EXPECT_FALSE(engine::State.Located);
    EXPECT_EQ(FieldText(editor::NumberField::CSpinEdit1), "1234") << "the values stay";
    EXPECT_FALSE(Exists(dir->File("メモ.BAK")));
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
    const std::string other = dir->File("ヌビラカSB.QXD");
    SaveFixture::Standard().WriteTo(other);
    InstallFormMessageBoxes();  // the real boxes

    HDROP inBox = nullptr;
    {
        ModalWatcher box(BoxTitle, [&](HWND b) {
            inBox = MakeDrop({other});
            SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(inBox), 0);
            Press(b, IDCANCEL);
        });
        SendMessageW(Item(ControlId("Button3")), BM_CLICK, 0, 0);
        EXPECT_TRUE(box.Done());
    }
    HDROP inDialog = nullptr;
    {
        ModalWatcher dialog(DialogTitle, [&](HWND d) {
            inDialog = MakeDrop({other});
            SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(inDialog), 0);
            Press(d, IDCANCEL);
        });
        SendMessageW(Item(ControlId("Button1")), BM_CLICK, 0, 0);
        EXPECT_TRUE(dialog.Done());
    }
    Pump();
    EXPECT_TRUE(Released(inBox));
    EXPECT_TRUE(Released(inDialog));
    ExpectSelected(save);
    EXPECT_TRUE(engine::State.Located);
    EXPECT_FALSE(Exists(Backup(other)));
    EXPECT_FALSE(Exists(Backup(save)));
}

TEST(Win32CommandLine, TheFirstArgumentIsTakenWholeAsTheSystemSplitsIt) {
    EXPECT_EQ(win32_window::FirstArgument(L"nubiraka-editor.exe"), std::nullopt);
    EXPECT_EQ(win32_window::FirstArgument(L"\"C:\\Program Files\\nubiraka-editor.exe\"  "),
              std::nullopt);
    EXPECT_EQ(
        win32_window::FirstArgument(
            L"\"C:\\ゲーム\\nubiraka-editor.exe\" \"C:\\セーブ 置き場\\ヌビラカSA.QXD\" second"),
        std::optional<std::string>("C:\\セーブ 置き場\\ヌビラカSA.QXD"));
    EXPECT_EQ(win32_window::FirstArgument(L"editor D:\\ヌビラカSB.QXD"),
              std::optional<std::string>("D:\\ヌビラカSB.QXD"));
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
        MSG queued{GetFocus(), message, code, message == WM_SYSKEYDOWN ? (1 | (1 << 29)) : 1,
                   0,          {}};
        win32_window::DispatchFor(form->Handle(), queued);
        Pump();
    };
    const auto digit = static_cast<WPARAM>(editor::ShortcutDigitOf(box));
    {
        const AltHeld alt;
        key(WM_SYSKEYDOWN, digit);
        key(WM_SYSKEYUP, digit);
    }
    ticks[static_cast<std::size_t>(GetParam())] = !ticks[static_cast<std::size_t>(GetParam())];
    for (int i = 0; i < editor::TickBoxCount; ++i)
        EXPECT_EQ(Ticked(static_cast<TickBox>(i)), ticks[static_cast<std::size_t>(i)]) << i;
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
