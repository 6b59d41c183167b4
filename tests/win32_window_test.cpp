// The Windows window as a user meets it, driven through its own messages:
// layout, keyboard, number fields, and each command with the real file dialog
// and, where it matters, real message boxes answered from another thread.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/form_layout.h"
#include "editor/game_folder.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "fixture/counting_allocator.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"
#include "win32_window/Unit1.h"
#include "win32_window/control_ids.h"
#include "win32_window/message_loop.h"
#include "win32_window/wide_text.h"

using editor::NumberField;
using editor::TickBox;
using engine::MessageAnswer;
using engine::MessageButtons;
using engine::MessageIcon;
using engine::ParameterBlock;
using fixture::SaveFixture;
using win32_window::ControlId;
using win32_window::Utf8;
using win32_window::Wide;

namespace {

constexpr wchar_t StartWithoutWorkAreasFlag[] = L"--start-without-work-areas";
const std::string DialogTitle(editor::OpenDialog1.Title);
const std::string BoxTitle(engine::messages::Title);
// Only a guard against a test that would otherwise hang: nothing waits this long when it works.
constexpr auto GiveUpAfter = std::chrono::seconds(30);

std::string Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return Utf8(name);
}

// A window's place in its parent's client area.
RECT PlaceOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT Union(const RECT& a, const RECT& b) {
    RECT both{};
    UnionRect(&both, &a, &b);
    return both;
}

struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << '(' << b.left << ", " << b.top << ", " << b.width << " x " << b.height << ')';
}
Bounds BoundsOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

LOGFONTW FontOf(HWND window) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof(font), &font);
    return font;
}

bool Exists(const std::string& utf8Path) {
    return GetFileAttributesW(Wide(utf8Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The number field at `index` in editor::Controls.
NumberField FieldAt(std::size_t index) {
    return static_cast<NumberField>(index - win32_window::IndexOf(editor::LayoutOf(NumberField{})));
}

std::size_t StandardStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

// The standard file after Recommend and Execute with the start-up ticks.
SaveFixture RecommendedStandard(engine::GeneralNumber general) {
    SaveFixture expected = SaveFixture::Standard();
    const std::size_t status = StandardStart(ParameterBlock::StatusBlock);
    expected.PutWord(status + engine::GoldPosition, 65535)
        .PutWord(status + engine::HpFirstPosition, 999)
        .PutWord(status + engine::HpSecondPosition, 999);
    for (std::size_t card = 0; card < engine::CardCount; ++card) {
        expected.PutWord(StandardStart(ParameterBlock::CardTable) + 2 * card, 50);
    }
    for (engine::GeneralNumber n = 1; n <= engine::GeneralCount; ++n) {
        if (general != engine::AllGenerals && n != general) continue;
        expected.PutWord(
            StandardStart(ParameterBlock::ExperienceTable) + 2 * static_cast<std::size_t>(n - 1),
            65535);
    }
    return expected;
}

// How many WM_QUIT the pump has taken out.
int quitsTaken = 0;

// What the form's message loop does with what is queued. The WM_QUIT that a
// destroyed form posts is taken out, so that no later modal loop ends at once.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ++quitsTaken;
            continue;
        }
        win32_window::DispatchFor(Form1 != nullptr ? Form1->Handle() : nullptr, message);
    }
}

// ---- Modal windows, found and answered from a thread of their own ----------

HWND FindDialog(DWORD process, const std::string& title) {
    struct Search {
        DWORD process;
        std::wstring title;
        HWND found = nullptr;
    } search{process, Wide(title)};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (owner != s.process || std::wstring_view(name) != L"#32770" ||
                !IsWindowVisible(window) || Wide(Text(window)) != s.title) {
                return TRUE;
            }
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for each dialog in turn while the form's thread sits in its modal
// loop, acts on it and sees it close; one left open is cancelled, so that the
// test goes on.
class ModalWatcher {
public:
    using Action = std::function<void(HWND)>;
    ModalWatcher(std::string title, std::vector<Action> acts, DWORD process = GetCurrentProcessId())
        : expected_(acts.size()),
          thread_([this, title = std::move(title), acts = std::move(acts), process] {
              for (const Action& act : acts) {
                  if (!Watch(process, title, act)) return;
                  ++done_;
              }
          }) {}
    ModalWatcher(std::string title, Action act, DWORD process = GetCurrentProcessId())
        : ModalWatcher(std::move(title), std::vector<Action>{std::move(act)}, process) {}
    ~ModalWatcher() { Join(); }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    // True when every dialog came and went as its action meant.
    bool Done() {
        Join();
        return done_ == expected_;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    static bool Watch(DWORD process, const std::string& title, const Action& act) {
        const auto deadline = std::chrono::steady_clock::now() + GiveUpAfter;
        HWND dialog = nullptr;
        while (dialog == nullptr && std::chrono::steady_clock::now() < deadline) {
            dialog = FindDialog(process, title);
            if (dialog == nullptr) Sleep(10);
        }
        if (dialog == nullptr) return false;
        act(dialog);
        while (IsWindow(dialog) && std::chrono::steady_clock::now() < deadline)
            Sleep(10);
        if (!IsWindow(dialog)) return true;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return false;
    }

    std::atomic<std::size_t> done_{0};
    std::size_t expected_;
    std::thread thread_;
};

HWND FileNameEdit(HWND dialog) {
    const HWND combo = GetDlgItem(dialog, cmb13);
    const auto edit = reinterpret_cast<HWND>(SendMessageW(combo, CBEM_GETEDITCONTROL, 0, 0));
    return edit != nullptr ? edit : combo;
}

void Press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void ChooseIn(HWND dialog, const std::string& name) {
    SetWindowTextW(FileNameEdit(dialog), Wide(name).c_str());
    Press(dialog, IDOK);
}

// The message box's text, in the static that Windows (and Wine) number 0xFFFF.
std::string BoxText(HWND box) {
    return Text(GetDlgItem(box, 0xFFFF));
}

HICON BoxIcon(HWND box) {
    HWND icon = nullptr;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&icon));
    return icon == nullptr ? nullptr
                           : reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
}

// ---- Observers --------------------------------------------------------------

// Counts the EN_CHANGE notices the form receives, by control id.
class ChangeNotices {
public:
    ChangeNotices() {
        counts_.clear();
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~ChangeNotices() { UnhookWindowsHookEx(hook_); }
    ChangeNotices(const ChangeNotices&) = delete;
    ChangeNotices& operator=(const ChangeNotices&) = delete;

    int Of(NumberField field) const { return counts_[ControlId(field)]; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && sent.message == WM_COMMAND && Form1 != nullptr &&
            sent.hwnd == Form1->Handle() && HIWORD(sent.wParam) == EN_CHANGE) {
            ++counts_[LOWORD(sent.wParam)];
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::map<int, int> counts_;
    HHOOK hook_ = nullptr;
};

using fixture::CountingAllocator;

// Sets the game's registry value for the test and puts back what was there.
class GameFolderValue {
public:
    explicit GameFolderValue(const std::string& folder) {
        const std::wstring key = Wide(editor::GameRegistryKey);
        keyExisted_ =
            RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &key_) == ERROR_SUCCESS;
        if (keyExisted_) {
            DWORD bytes = sizeof(old_);
            hadValue_ = RegGetValueW(key_, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, old_,
                                     &bytes) == ERROR_SUCCESS;
            RegCloseKey(key_);
        }
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        Set(folder);
    }
    ~GameFolderValue() {
        if (hadValue_) {
            RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(old_),
                           static_cast<DWORD>((wcslen(old_) + 1) * sizeof(wchar_t)));
        } else {
            RegDeleteValueW(key_, nullptr);
        }
        RegCloseKey(key_);
        if (!keyExisted_) RegDeleteKeyW(HKEY_CURRENT_USER, Wide(editor::GameRegistryKey).c_str());
    }
    GameFolderValue(const GameFolderValue&) = delete;
    GameFolderValue& operator=(const GameFolderValue&) = delete;

    void Set(const std::string& folder) {
        const std::wstring value = Wide(folder);
        RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY key_ = nullptr;
    bool keyExisted_ = false;
    bool hadValue_ = false;
    wchar_t old_[MAX_PATH] = {};
};

// ---- The form under test ----------------------------------------------------

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FreeWorkAreas();
        testing_support::ResetEngineState();
        engine::InstallDefaultWorkAreaAllocator();
        dir = std::make_unique<testing_support::TempDir>();
        folder = dir->File("ヌビラカ試験");
        CreateDirectoryW(Wide(folder).c_str(), nullptr);
        recorder = std::make_unique<testing_support::MessageRecorder>();
        MakeForm();
    }

    void TearDown() override {
        DestroyForm();
        recorder.reset();
        engine::FreeWorkAreas();
        engine::InstallDefaultWorkAreaAllocator();
        dir.reset();
    }

    void MakeForm() {
        DestroyForm();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        ShowWindow(form->Handle(), SW_SHOW);
        Pump();
    }

    void DestroyForm() {
        form.reset();
        Form1 = nullptr;
        Pump();
    }

    HWND Item(int id) const { return GetDlgItem(form->Handle(), id); }
    HWND Edit(int number) const { return Item(ControlId(FieldOf(number))); }
    static NumberField FieldOf(int number) { return static_cast<NumberField>(number - 1); }
    HWND Tick(int number) const { return Item(ControlId(static_cast<TickBox>(number - 1))); }

    void Click(int id) {
        SendMessageW(Item(id), BM_CLICK, 0, 0);
        Pump();
    }
    void SetTicked(int number, bool ticked) {
        if ((SendMessageW(Tick(number), BM_GETCHECK, 0, 0) == BST_CHECKED) != ticked) {
            SendMessageW(Tick(number), BM_CLICK, 0, 0);
        }
        ASSERT_EQ(SendMessageW(Tick(number), BM_GETCHECK, 0, 0) == BST_CHECKED, ticked);
    }
    std::string FieldText(int number) const { return Text(Edit(number)); }
    std::vector<std::string> FieldTexts() const {
        std::vector<std::string> texts;
        for (int number = 1; number <= editor::NumberFieldCount; ++number) {
            texts.push_back(FieldText(number));
        }
        return texts;
    }
    // As the program sets it: the text, with its change notice.
    void SetText(int number, const std::string& text) {
        SetWindowTextW(Edit(number), Wide(text).c_str());
    }
    // The whole text selected, then one character after the other. Nothing is
    // pumped in between: the tests share one desktop, and another test's window
    // may take the activation (and so this field's focus) whenever events are read.
    void Type(int number, const std::string& text) {
        SetFocus(Edit(number));
        SendMessageW(Edit(number), EM_SETSEL, 0, -1);
        if (text.empty()) Key(WM_CHAR, VK_BACK);
        for (const wchar_t c : Wide(text)) {
            Key(WM_CHAR, c);
        }
    }
    // A key message for the focused control, handed to the form's loop as it
    // comes from the queue.
    void Key(UINT message, WPARAM key) {
        MSG queued{GetFocus(), message, key, 1, 0, {}};
        win32_window::DispatchFor(form->Handle(), queued);
    }
    // Leaves whatever field has the focus for one that does not matter here.
    void Leave() { SetFocus(Item(ControlId("Button4"))); }

    std::string WriteFile(const std::string& name, const SaveFixture& file) const {
        const std::string path = folder + "\\" + name;
        file.WriteTo(path);
        return path;
    }
    std::string PathOf(const std::string& name) const { return folder + "\\" + name; }
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        return fixture::ReadFileBytes(path);
    }

    // Select through the real dialog: the name typed into it, then Open.
    void Select(const std::string& name) {
        ModalWatcher dialog(DialogTitle, [name](HWND d) { ChooseIn(d, name); });
        Click(ControlId("Button1"));
        ASSERT_TRUE(dialog.Done()) << "the open dialog did not come and take " << name;
    }

    struct Expected {
        std::string text;
        MessageIcon icon;
    };
    void ExpectMessages(const std::vector<Expected>& expected) const {
        const std::vector<engine::Message>& shown = recorder->Messages();
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(shown[i].Title, BoxTitle);
            EXPECT_EQ(shown[i].Text, expected[i].text) << "message " << i;
            EXPECT_EQ(shown[i].Icon, expected[i].icon) << "message " << i;
        }
    }

    std::unique_ptr<testing_support::TempDir> dir;
    std::string folder;  // a Japanese name inside the scratch folder
    std::unique_ptr<testing_support::MessageRecorder> recorder;
    std::unique_ptr<TForm1> form;
};

// ---- Layout -----------------------------------------------------------------

class LayoutTest : public Win32WindowTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LayoutTest, ControlStandsAsTheTableSays) {
    const editor::ControlLayout& control = editor::Controls[GetParam()];
    const HWND window = Item(ControlId(GetParam()));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(GetParent(window), form->Handle());
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const Bounds expected{control.Left, control.Top, control.Width, control.Height};
    RECT place = PlaceOf(window);

    switch (control.Kind) {
        case editor::ControlKind::PushButton:
            EXPECT_EQ(ClassOf(window), "Button");
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);  // never the default button
            EXPECT_EQ(Text(window), control.Text);
            break;
        case editor::ControlKind::TickBox:
            EXPECT_EQ(ClassOf(window), "Button");
            EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
            EXPECT_EQ(Text(window), control.Text);
            EXPECT_EQ(SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED, control.Ticked);
            break;
        case editor::ControlKind::StaticText:
            EXPECT_EQ(ClassOf(window), "Static");
            EXPECT_EQ(Text(window), control.Text);
            break;
        case editor::ControlKind::NumberField: {
            EXPECT_EQ(ClassOf(window), "Edit");
            EXPECT_EQ(Text(window), "0");
            const HWND arrows = form->Field(FieldAt(GetParam())).UpDown();
            EXPECT_EQ(ClassOf(arrows), "msctls_updown32");
            EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), window);
            EXPECT_EQ(GetWindowLongW(arrows, GWL_STYLE) & (UDS_SETBUDDYINT | UDS_ARROWKEYS), 0)
                << "the text is the field's own";
            EXPECT_EQ(GetWindowLongW(arrows, GWL_STYLE) & WS_TABSTOP, 0);
            place = Union(place, PlaceOf(arrows));
            break;
        }
    }
    EXPECT_EQ(BoundsOf(place), expected);
    EXPECT_EQ((style & WS_TABSTOP) != 0, control.TabOrder.has_value());

    const LOGFONTW font = FontOf(window);
    const bool tickBoxFont = control.Kind == editor::ControlKind::TickBox ||
                             control.Kind == editor::ControlKind::StaticText;
    EXPECT_EQ(Utf8(font.lfFaceName), tickBoxFont ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
}

INSTANTIATE_TEST_SUITE_P(EveryControl, LayoutTest,
                         ::testing::Range(std::size_t{0}, editor::Controls.size(), std::size_t{1}),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return std::string(editor::Controls[row.param].Name);
                         });

TEST_F(Win32WindowTest, TheWindowIsFixedCentredAndCaptioned) {
    DestroyForm();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    const HWND window = form->Handle();
    EXPECT_FALSE(IsWindowVisible(window)) << "built hidden, shown by the program";
    ShowWindow(window, SW_SHOW);
    Pump();

    EXPECT_EQ(ClassOf(window), "TForm1");
    EXPECT_EQ(Text(window), "ヌビラカ Editor");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(BoundsOf(client), (Bounds{0, 0, 305, 213}));
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0) << "not resizable";
    EXPECT_EQ(GetMenu(window), nullptr);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)),
              1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)),
              1);
}

class DpiTest : public Win32WindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(DpiTest, EverythingScalesWhenTheMonitorsDpiChanges) {
    const UINT dpi = GetParam();
    const HWND window = form->Handle();
    RECT frame{};
    GetWindowRect(window, &frame);
    RECT suggested{frame.left + 10, frame.top + 20, frame.left + 10 + Scaled(320, dpi),
                   frame.top + 20 + Scaled(240, dpi)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();

    EXPECT_EQ(form->Dpi(), dpi);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(BoundsOf(client), (Bounds{0, 0, Scaled(305, dpi), Scaled(213, dpi)}));
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    for (std::size_t index = 0; index < editor::Controls.size(); ++index) {
        const editor::ControlLayout& control = editor::Controls[index];
        const HWND item = Item(ControlId(index));
        RECT place = PlaceOf(item);
        if (control.Kind == editor::ControlKind::NumberField) {
            place = Union(place, PlaceOf(form->Field(FieldAt(index)).UpDown()));
        }
        EXPECT_EQ(BoundsOf(place),
                  (Bounds{Scaled(control.Left, dpi), Scaled(control.Top, dpi),
                          Scaled(control.Left + control.Width, dpi) - Scaled(control.Left, dpi),
                          Scaled(control.Top + control.Height, dpi) - Scaled(control.Top, dpi)}))
            << control.Name;
        EXPECT_EQ(FontOf(item).lfHeight, Scaled(-12, dpi)) << control.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Monitors, DpiTest, ::testing::Values(96u, 120u, 144u, 192u));

TEST_F(Win32WindowTest, TheFocusGoesToTheFirstButtonAndComesBackWhereItWas) {
    SetFocus(form->Handle());  // as activation does
    EXPECT_EQ(GetFocus(), Item(ControlId("Button1")));

    SetFocus(Edit(3));
    // Another window of the program takes the activation, as a message box does, and gives it back.
    const HWND other = CreateWindowExW(0, WC_STATICW, L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFocus(other);
    EXPECT_EQ(GetFocus(), other);
    SetFocus(form->Handle());
    EXPECT_EQ(GetFocus(), Edit(3));
    DestroyWindow(other);
}

TEST_F(Win32WindowTest, TabVisitsTheButtonsThenTheFieldsAndNeverATickBox) {
    SetFocus(Item(ControlId("Button1")));
    std::vector<std::string> order;
    for (int step = 0; step < 12; ++step) {
        const int id = GetDlgCtrlID(GetFocus());
        order.push_back(
            id >= win32_window::FirstControlId
                ? std::string(
                      editor::Controls[static_cast<std::size_t>(id - win32_window::FirstControlId)]
                          .Name)
                : "id " + std::to_string(id));
        Key(WM_KEYDOWN, VK_TAB);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Button1", "Button2", "Button3", "Button4", "CSpinEdit1",
                                        "CSpinEdit2", "CSpinEdit3", "CSpinEdit4", "CSpinEdit5",
                                        "CSpinEdit6", "CSpinEdit7", "Button1"}));
}

// ---- Number fields ----------------------------------------------------------

enum class StepBy { UpKey, DownKey, UpArrow, DownArrow };
struct StepCase {
    const char* name;
    int field;
    const char* start;
    StepBy by;
    int times;
    const char* after;
};

class StepTest : public Win32WindowTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StepsByOneWithinTheRange) {
    const StepCase& c = GetParam();
    SetText(c.field, c.start);
    const HWND edit = Edit(c.field);
    const HWND arrows = form->Field(FieldOf(c.field)).UpDown();
    RECT area{};
    GetClientRect(arrows, &area);
    auto click = [arrows](LPARAM at) {
        SendMessageW(arrows, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(arrows, WM_LBUTTONUP, 0, at);
    };
    SetFocus(edit);
    for (int time = 0; time < c.times; ++time) {
        switch (c.by) {
            case StepBy::UpKey:
            case StepBy::DownKey:
                Key(WM_KEYDOWN, c.by == StepBy::UpKey ? VK_UP : VK_DOWN);
                break;
            case StepBy::UpArrow:
                click(MAKELPARAM(area.right / 2, area.bottom / 4));
                break;
            case StepBy::DownArrow:
                click(MAKELPARAM(area.right / 2, area.bottom * 3 / 4));
                break;
        }
    }
    EXPECT_EQ(FieldText(c.field), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(StepCase{"UpKey", 1, "0", StepBy::UpKey, 1, "1"},
                      StepCase{"UpKeyThreeTimes", 1, "0", StepBy::UpKey, 3, "3"},
                      StepCase{"DownKeyAtTheMinimum", 1, "0", StepBy::DownKey, 1, "0"},
                      StepCase{"UpKeyAtTheMaximum", 1, "65535", StepBy::UpKey, 1, "65535"},
                      StepCase{"UpKeyFromAnEmptyText", 2, "", StepBy::UpKey, 1, "1"},
                      StepCase{"DownKeyFromAboveTheRange", 4, "30", StepBy::DownKey, 1, "21"},
                      StepCase{"UpArrow", 4, "20", StepBy::UpArrow, 1, "21"},
                      StepCase{"UpArrowAtTheMaximum", 4, "21", StepBy::UpArrow, 1, "21"},
                      StepCase{"DownArrowThreeTimes", 7, "500", StepBy::DownArrow, 3, "497"},
                      StepCase{"UpArrowThreeTimes", 7, "500", StepBy::UpArrow, 3, "503"},
                      StepCase{"DownArrowAtTheMinimum", 7, "0", StepBy::DownArrow, 1, "0"}),
    [](const ::testing::TestParamInfo<StepCase>& row) { return std::string(row.param.name); });

struct TypingCase {
    const char* name;
    int field;
    const char* typed;
    const char* shown;
    const char* afterLeaving;
};

class TypingTest : public Win32WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, KeepsToIntegerSpellingsAndClampsOnLeaving) {
    const TypingCase& c = GetParam();
    Type(c.field, c.typed);
    EXPECT_EQ(FieldText(c.field), c.shown);
    Leave();
    EXPECT_EQ(FieldText(c.field), c.afterLeaving);
}

INSTANTIATE_TEST_SUITE_P(
    Typing, TypingTest,
    ::testing::Values(TypingCase{"Digits", 1, "123", "123", "123"},
                      TypingCase{"LettersDropped", 1, "1a2b", "12", "12"},
                      TypingCase{"FullWidthDigitsDropped", 1, "１2", "2", "2"},
                      TypingCase{"ALoneMinus", 1, "-", "-", "0"},
                      TypingCase{"MinusOnlyInFront", 1, "4-5", "45", "45"},
                      TypingCase{"BelowTheMinimum", 2, "-7", "-7", "0"},
                      TypingCase{"AboveTheMaximum", 3, "70000", "70000", "65535"},
                      TypingCase{"TooLongForAnInteger", 5, "99999999999", "99999999999", "0"},
                      TypingCase{"Erased", 6, "", "", "0"},
                      TypingCase{"SelectorAboveItsRange", 4, "30", "30", "21"}),
    [](const ::testing::TestParamInfo<TypingCase>& row) { return std::string(row.param.name); });

void PutOnClipboard(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(data), text.c_str(), bytes);
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

// One test for the whole table: the clipboard is the desktop's, and the
// tests run side by side in separate processes.
TEST_F(Win32WindowTest, PastingKeepsToIntegerSpellings) {
    struct PasteCase {
        const char* pasted;
        bool wholeTextSelected;  // otherwise the caret stands after "12"
        const char* shown;
    };
    const PasteCase cases[] = {
        {"34", false, "1234"}, {"3x", false, "12"},      {"-", false, "12"},
        {"-8", true, "-8"},    {"5\r\n6", false, "125"}, {"３", true, "12"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.pasted);
        SetText(1, "12");
        SetFocus(Edit(1));
        if (c.wholeTextSelected) {
            SendMessageW(Edit(1), EM_SETSEL, 0, -1);
        } else {
            SendMessageW(Edit(1), EM_SETSEL, 2, 2);
        }
        PutOnClipboard(form->Handle(), Wide(c.pasted));
        SendMessageW(Edit(1), WM_PASTE, 0, 0);
        EXPECT_EQ(FieldText(1), c.shown);
    }
}

TEST_F(Win32WindowTest, ATextThatCannotBeTypedCannotBeSetEither) {
    SetText(3, "42");
    for (const char* text : {"abc", "4 2", "+1", "１"}) {
        SetText(3, text);
        EXPECT_EQ(FieldText(3), "42") << text;
    }
}

TEST_F(Win32WindowTest, EveryChangeOfTheTextIsNoticedAndTheSameTextIsNot) {
    const ChangeNotices notices;
    form->SetFieldText(NumberField::CSpinEdit1, "0");  // what it shows
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 0);
    form->SetFieldText(NumberField::CSpinEdit1, "65535");
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 1);
    SetFocus(Edit(1));
    SendMessageW(Edit(1), WM_KEYDOWN, VK_UP, 0);  // already at the maximum
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 1);
    SendMessageW(Edit(1), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 2);
    SendMessageW(Edit(1), EM_SETSEL, 5, 5);
    SendMessageW(Edit(1), WM_CHAR, L'x', 1);  // refused
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 2);
    SendMessageW(Edit(1), WM_CHAR, L'9', 1);
    EXPECT_EQ(FieldText(1), "655349");
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 3);
    Leave();
    EXPECT_EQ(FieldText(1), "65535");
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 4);
    SetFocus(Edit(1));
    Leave();  // in range: nothing to change
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit1), 4);
    EXPECT_EQ(notices.Of(NumberField::CSpinEdit2), 0);
}

TEST_F(Win32WindowTest, ThirtyTypedIntoTheSelectorIsTwentyOneOnceAButtonIsClicked) {
    Type(4, "30");
    EXPECT_EQ(FieldText(4), "30");
    Click(ControlId("Button2"));
    EXPECT_EQ(FieldText(4), "21");
}

// ---- The general selector ---------------------------------------------------

TEST_F(Win32WindowTest, BeforeAnySelectTheSelectorChangesNoField) {
    SetText(4, "5");
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0", "0", "0", "5", "0", "0", "0"}));
    Type(4, "");  // nothing located: the field stays empty until it is left
    EXPECT_EQ(FieldText(4), "");
    Leave();
    EXPECT_EQ(FieldText(4), "0");
    ExpectMessages({});
}

TEST_F(Win32WindowTest, SelectShowsTheFileValuesAndMakesTheBackup) {
    WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(PathOf("ヌビラカSA.QXD"));
    EXPECT_EQ(Text(form->Handle()), "ヌビラカ Editor - ヌビラカSA.QXD");
    ExpectMessages({});
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"1234", "345", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(Bytes(PathOf("ヌビラカSA.BAK")), SaveFixture::Standard().Bytes());

    // The selector shows one general from the buffers; 0 shows nothing new.
    SetText(4, "7");
    EXPECT_EQ(FieldTexts(),
              (std::vector<std::string>{"1234", "345", "0", "7", "7", "707", "1007"}));
    SetText(4, "0");
    EXPECT_EQ(FieldTexts(),
              (std::vector<std::string>{"1234", "345", "0", "0", "7", "707", "1007"}));
    // While 30 is being typed, 3 shows general 3 and 30 shows nothing; leaving gives 21.
    Type(4, "30");
    EXPECT_EQ(FieldText(4), "30");
    EXPECT_EQ(FieldTexts()[4], "3");
    EXPECT_EQ(FieldTexts()[5], "307");
    Leave();
    EXPECT_EQ(FieldTexts(),
              (std::vector<std::string>{"1234", "345", "0", "21", "21", "2107", "1021"}));
    // A located file: an erased selector shows 0 again at once.
    Type(4, "");
    EXPECT_EQ(FieldText(4), "0");
    ExpectMessages({});
}

TEST_F(Win32WindowTest, SelectWithAGeneralChosenShowsThatGeneral) {
    SetText(4, "5");
    Select(WriteFile("ヌビラカSB.QXD", SaveFixture::Standard()));
    EXPECT_EQ(FieldTexts(),
              (std::vector<std::string>{"1234", "345", "0", "5", "5", "507", "1005"}));
}

// What the open dialog shows while it is open, read from its own controls.
struct SeenDialog {
    bool ownedByTheForm = false;
    bool formDisabled = false;
    std::string folder;
    std::string fileName;
    std::vector<std::string> filters;
    std::vector<std::string> listed;
};

// The dialog's list of the folder's files.
HWND FileList(HWND dialog) {
    HWND list = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (std::wstring_view(name) != WC_LISTVIEWW) return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&list));
    return list;
}

std::vector<std::string> ListedIn(HWND list) {
    std::vector<std::string> names;
    const auto items = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < items; ++i) {
        wchar_t name[MAX_PATH] = {};
        LVITEMW item{};
        item.pszText = name;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        names.push_back(Utf8(name));
    }
    return names;
}

// Picks a file as a user does: selects it in the list, then Open.
void PickIn(HWND dialog, const std::string& name) {
    const HWND list = FileList(dialog);
    const std::vector<std::string> names = ListedIn(list);
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(found - names.begin()),
                 reinterpret_cast<LPARAM>(&item));
    const auto deadline = std::chrono::steady_clock::now() + GiveUpAfter;
    while (Text(FileNameEdit(dialog)) != name && std::chrono::steady_clock::now() < deadline) {
        Sleep(10);
    }
    Press(dialog, IDOK);
}

SeenDialog Inspect(HWND dialog, HWND form, std::size_t expectListed) {
    SeenDialog seen;
    seen.ownedByTheForm = GetWindow(dialog, GW_OWNER) == form;
    seen.formDisabled = !IsWindowEnabled(form);
    wchar_t path[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
    seen.folder = Utf8(path);
    seen.fileName = Text(FileNameEdit(dialog));
    const HWND types = GetDlgItem(dialog, cmb1);
    const auto count = SendMessageW(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t entry[MAX_PATH] = {};
        SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        seen.filters.push_back(Utf8(entry));
    }
    const HWND list = FileList(dialog);
    // The folder may still be being read when the dialog shows.
    const auto deadline = std::chrono::steady_clock::now() + GiveUpAfter;
    while (static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) < expectListed &&
           std::chrono::steady_clock::now() < deadline) {
        Sleep(10);
    }
    seen.listed = ListedIn(list);
    std::sort(seen.listed.begin(), seen.listed.end());
    return seen;
}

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
    ExpectMessages({{engine::messages::OpenFailed, MessageIcon::Error}});
    EXPECT_FALSE(Exists(PathOf("ヌビラカSC.QXD"))) << "the file is never created";
}

// ---- Commands ---------------------------------------------------------------

TEST_F(Win32WindowTest, RecommendSetsFourFieldsAndNothingElse) {
    SetText(4, "3");
    SetText(5, "9");
    SetTicked(2, false);
    Click(ControlId("Button2"));
    EXPECT_EQ(FieldTexts(),
              (std::vector<std::string>{"65535", "999", "50", "3", "9", "65535", "0"}));
    const bool ticks[] = {true, false, true, false, true, false};
    for (int number = 1; number <= editor::TickBoxCount; ++number) {
        EXPECT_EQ(form->Ticked(static_cast<TickBox>(number - 1)), ticks[number - 1]) << number;
    }
    ExpectMessages({});
}

class ExecuteTest : public Win32WindowTest,
                    public ::testing::WithParamInterface<engine::GeneralNumber> {};

TEST_P(ExecuteTest, WithOkWritesTheTickedValues) {
    const engine::GeneralNumber general = GetParam();
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    SetText(4, std::to_string(general));
    Select(path);
    Click(ControlId("Button2"));
    Click(ControlId("Button3"));
    ExpectMessages({{engine::messages::ConfirmEdit, MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information}});
    EXPECT_EQ(recorder->Messages()[0].Buttons, MessageButtons::OkCancel);
    EXPECT_EQ(recorder->Messages()[1].Buttons, MessageButtons::Ok);
    EXPECT_EQ(Bytes(path), RecommendedStandard(general).Bytes());
    EXPECT_EQ(FieldText(1), "65535");
    EXPECT_EQ(FieldText(2), "999");
    EXPECT_EQ(FieldText(3), "50");
    EXPECT_EQ(FieldText(6), "65535");
}

INSTANTIATE_TEST_SUITE_P(Generals, ExecuteTest, ::testing::Values(0, 9),
                         [](const ::testing::TestParamInfo<engine::GeneralNumber>& row) {
                             return row.param == 0 ? std::string("AllGenerals")
                                                   : "General" + std::to_string(row.param);
                         });

TEST_F(Win32WindowTest, TwoExecutesInARowBothWrite) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    for (int number = 2; number <= editor::TickBoxCount; ++number) {
        SetTicked(number, false);
    }
    Type(1, "1000");
    Click(ControlId("Button3"));
    Type(1, "2000");
    Click(ControlId("Button3"));
    ExpectMessages({{engine::messages::ConfirmEdit, MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information},
                    {engine::messages::ConfirmEdit, MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information}});
    SaveFixture expected = SaveFixture::Standard();
    expected.PutWord(StandardStart(ParameterBlock::StatusBlock) + engine::GoldPosition, 2000);
    EXPECT_EQ(Bytes(path), expected.Bytes());
}

TEST_F(Win32WindowTest, AFieldStillBeingEditedIsClampedBeforeExecuteReadsIt) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    for (int number = 2; number <= editor::TickBoxCount; ++number) {
        SetTicked(number, false);
    }
    Type(1, "70000");
    EXPECT_EQ(GetFocus(), Edit(1));
    Click(ControlId("Button3"));
    EXPECT_EQ(FieldText(1), "65535");
    SaveFixture expected = SaveFixture::Standard();
    expected.PutWord(StandardStart(ParameterBlock::StatusBlock) + engine::GoldPosition, 65535);
    EXPECT_EQ(Bytes(path), expected.Bytes());
}

TEST_F(Win32WindowTest, CancellingTheConfirmationChangesNothing) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    Click(ControlId("Button2"));
    recorder->Answer(MessageAnswer::Cancel);
    Click(ControlId("Button3"));
    EXPECT_EQ(Bytes(path), SaveFixture::Standard().Bytes());
    ExpectMessages({{engine::messages::ConfirmEdit, MessageIcon::Question}});

    // The buffers are untouched too: with every tick off the blocks go back as they were.
    for (int number = 1; number <= editor::TickBoxCount; ++number) {
        SetTicked(number, false);
    }
    recorder->Answer(MessageAnswer::Ok);
    Click(ControlId("Button3"));
    EXPECT_EQ(Bytes(path), SaveFixture::Standard().Bytes());
    EXPECT_EQ(recorder->Messages().size(), 3u);
}

TEST_F(Win32WindowTest, ExecuteBeforeAnySelectSaysNoFileIsSelected) {
    Click(ControlId("Button3"));
    ExpectMessages({{engine::messages::NoFileSelected, MessageIcon::Exclamation}});
    EXPECT_EQ(recorder->Messages()[0].Buttons, MessageButtons::Ok);
}

TEST_F(Win32WindowTest, AFileWithoutMarkersIsNotLocated) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture(700));
    Select(path);
    Click(ControlId("Button3"));
    ExpectMessages({{engine::messages::SearchFailed, MessageIcon::Error},
                    {engine::messages::NotLocated, MessageIcon::Exclamation}});
    EXPECT_FALSE(Exists(PathOf("ヌビラカSA.BAK")));
    EXPECT_EQ(Bytes(path), SaveFixture(700).Bytes());
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(Win32WindowTest, AFailedOpenChangesTheCaptionAndKeepsTheValues) {
    const std::string located = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(located);
    SetText(4, "2");
    std::vector<std::string> shown = FieldTexts();

    Select(PathOf("ヌビラカSB.QXD"));
    EXPECT_EQ(Text(form->Handle()), "ヌビラカ Editor - ヌビラカSB.QXD");
    EXPECT_EQ(FieldTexts(), shown);
    SetText(4, "3");  // no longer located: the selector shows nothing
    shown[3] = "3";
    EXPECT_EQ(FieldTexts(), shown);

    Click(ControlId("Button3"));
    ExpectMessages({{engine::messages::OpenFailed, MessageIcon::Error},
                    {engine::messages::NotLocated, MessageIcon::Exclamation}});
    EXPECT_EQ(Bytes(located), SaveFixture::Standard().Bytes());
}

// Holds the save file without sharing once the blocks are located, so that
// the block read of the same Select cannot open it.
class HoldAfterLocate {
public:
    HoldAfterLocate(const std::string& path, HWND selector) {
        path_ = Wide(path);
        selector_ = selector;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~HoldAfterLocate() {
        UnhookWindowsHookEx(hook_);
        if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
        held_ = INVALID_HANDLE_VALUE;
    }
    HoldAfterLocate(const HoldAfterLocate&) = delete;
    HoldAfterLocate& operator=(const HoldAfterLocate&) = delete;
    bool Held() const { return held_ != INVALID_HANDLE_VALUE; }

private:
    // Select reads the selector between locating the blocks and reading them.
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && sent.hwnd == selector_ && sent.message == WM_GETTEXT &&
            engine::State.Located && held_ == INVALID_HANDLE_VALUE) {
            held_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline std::wstring path_;
    static inline HWND selector_ = nullptr;
    static inline HANDLE held_ = INVALID_HANDLE_VALUE;
    HHOOK hook_ = nullptr;
};

TEST_F(Win32WindowTest, ABlockReadThatCannotOpenTheFileMakesNoBackup) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    {
        const HoldAfterLocate hold(path, Edit(4));
        Select(path);
        EXPECT_TRUE(hold.Held());
    }
    ExpectMessages({{engine::messages::OpenFailed, MessageIcon::Error}});
    EXPECT_FALSE(Exists(PathOf("ヌビラカSA.BAK")));
    EXPECT_EQ(Text(form->Handle()), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
    Click(ControlId("Button3"));
    EXPECT_EQ(recorder->Messages().back().Text, engine::messages::NotLocated);
}

TEST_F(Win32WindowTest, AFileChangedAfterSelectIsNotOverwritten) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    SaveFixture newer = SaveFixture::Standard();
    newer.PutWord(StandardStart(ParameterBlock::StatusBlock), 777);  // the game saved again
    newer.WriteTo(path);

    Click(ControlId("Button2"));
    Click(ControlId("Button3"));
    ExpectMessages({{engine::messages::ConfirmEdit, MessageIcon::Question},
                    {engine::messages::ChangedSinceSelect, MessageIcon::Exclamation}});
    EXPECT_EQ(Bytes(path), newer.Bytes());

    Click(ControlId("Button3"));
    EXPECT_EQ(recorder->Messages().back().Text, engine::messages::NotLocated);
    EXPECT_EQ(Bytes(path), newer.Bytes());
}

TEST_F(Win32WindowTest, WhileABoxIsOpenNoOtherCommandOrCloseRuns) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    bool stillThere = false;
    engine::InstallMessagePresenter([&](const engine::Message&) {
        // What the user could not do through the disabled form, sent straight to it.
        SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
        SendMessageW(Item(ControlId("Button2")), BM_CLICK, 0, 0);
        SendMessageW(Item(ControlId("Button1")), BM_CLICK, 0, 0);
        stillThere = IsWindow(form->Handle()) && engine::State.SaveImage != nullptr;
        return MessageAnswer::Cancel;
    });
    Click(ControlId("Button3"));
    EXPECT_TRUE(stillThere) << "the close waits until the command has ended";
    EXPECT_EQ(FieldText(1), "1234") << "推奨 did not run inside 実行";
    EXPECT_EQ(FindDialog(GetCurrentProcessId(), DialogTitle), nullptr);
    EXPECT_EQ(Bytes(path), SaveFixture::Standard().Bytes());
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(form->Handle()));
}

// ---- Real message boxes -----------------------------------------------------

struct SeenBox {
    std::string text;
    bool ownedByTheForm = false;
    bool formDisabled = false;
    bool hasCancel = false;
    int defaultButton = 0;
    HICON icon = nullptr;
};

SeenBox Look(HWND box, HWND form) {
    SeenBox seen;
    seen.text = BoxText(box);
    seen.ownedByTheForm = GetWindow(box, GW_OWNER) == form;
    seen.formDisabled = !IsWindowEnabled(form);
    seen.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    const auto defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
    if (HIWORD(defaultId) == DC_HASDEFID) seen.defaultButton = LOWORD(defaultId);
    seen.icon = BoxIcon(box);
    return seen;
}

class RealBoxTest : public Win32WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(RealBoxTest, ExecuteAnsweredInTheRealBoxes) {
    const int answer = GetParam();
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    Click(ControlId("Button2"));
    InstallFormMessageBoxes();

    SeenBox question;
    SeenBox done;
    std::vector<ModalWatcher::Action> acts{[&, answer](HWND box) {
        question = Look(box, form->Handle());
        Press(box, answer);
    }};
    if (answer == IDOK) {
        acts.push_back([&](HWND box) {
            done = Look(box, form->Handle());
            Press(box, IDOK);
        });
    }
    ModalWatcher boxes(BoxTitle, acts);
    Click(ControlId("Button3"));
    EXPECT_TRUE(boxes.Done());
    EXPECT_EQ(question.text, engine::messages::ConfirmEdit);
    EXPECT_TRUE(question.ownedByTheForm);
    EXPECT_TRUE(question.formDisabled) << "the form takes no input while a box is open";
    EXPECT_TRUE(question.hasCancel);
    EXPECT_EQ(question.defaultButton, IDOK);
    EXPECT_EQ(question.icon, LoadIconW(nullptr, IDI_QUESTION));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    if (answer == IDOK) {
        EXPECT_EQ(done.text, engine::messages::EditDone);
        EXPECT_FALSE(done.hasCancel);
        EXPECT_EQ(done.icon, LoadIconW(nullptr, IDI_INFORMATION));
        EXPECT_EQ(Bytes(path), RecommendedStandard(engine::AllGenerals).Bytes());
    } else {
        EXPECT_EQ(Bytes(path), SaveFixture::Standard().Bytes());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RealBoxTest, ::testing::Values(IDOK, IDCANCEL),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == IDOK ? "Ok" : "Cancel");
                         });

struct IconCase {
    const char* name;
    MessageIcon icon;
    LPCWSTR systemIcon;
};

class BoxIconTest : public Win32WindowTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(BoxIconTest, EachIconAsTheSystemDrawsIt) {
    InstallFormMessageBoxes();
    SeenBox seen;
    ModalWatcher box(BoxTitle, [&](HWND b) {
        seen = Look(b, form->Handle());
        Press(b, IDOK);
    });
    EXPECT_EQ(engine::ShowMessage("テスト", GetParam().icon), MessageAnswer::Ok);
    ASSERT_TRUE(box.Done());
    EXPECT_EQ(seen.text, "テスト");
    EXPECT_TRUE(seen.ownedByTheForm);
    EXPECT_FALSE(seen.hasCancel);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, GetParam().systemIcon));
}

INSTANTIATE_TEST_SUITE_P(
    Icons, BoxIconTest,
    ::testing::Values(IconCase{"Error", MessageIcon::Error, IDI_ERROR},
                      IconCase{"Exclamation", MessageIcon::Exclamation, IDI_WARNING},
                      IconCase{"Question", MessageIcon::Question, IDI_QUESTION},
                      IconCase{"Information", MessageIcon::Information, IDI_INFORMATION}),
    [](const ::testing::TestParamInfo<IconCase>& row) { return std::string(row.param.name); });

// ---- Start and close --------------------------------------------------------

class CloseTest : public Win32WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseTest, ReleasesTheWorkAreasExactlyOnce) {
    const bool byButton = GetParam();
    DestroyForm();
    CountingAllocator::Install(0);
    MakeForm();
    EXPECT_EQ(CountingAllocator::allocations, 6);
    EXPECT_FALSE(engine::State.Located);
    const HWND window = form->Handle();
    quitsTaken = 0;
    if (byButton) {
        Click(ControlId("Button4"));
    } else {
        SendMessageW(window, WM_CLOSE, 0, 0);
        Pump();
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CountingAllocator::releases, 6);
    EXPECT_EQ(quitsTaken, 1) << "the form's end is the program's: the loop is asked to stop";
    DestroyForm();
    EXPECT_EQ(CountingAllocator::releases, 6);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "ByExitButton" : "ByCloseBox");
                         });

TEST(Win32StartUpTest, WithoutWorkAreasTheProgramEndsWithStatusOneBeforeTheWindowShows) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + StartWithoutWorkAreasFlag;

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &child));
    CloseHandle(writeEnd);

    std::string text;
    bool formHidden = false;
    bool formFound = false;
    {
        ModalWatcher box(
            BoxTitle,
            [&](HWND b) {
                text = BoxText(b);
                struct Search {
                    DWORD process;
                    bool found = false;
                    bool hidden = true;
                } search{child.dwProcessId};
                EnumWindows(
                    [](HWND window, LPARAM data) -> BOOL {
                        auto& s = *reinterpret_cast<Search*>(data);
                        DWORD owner = 0;
                        GetWindowThreadProcessId(window, &owner);
                        if (owner == s.process && ClassOf(window) == "TForm1") {
                            s.found = true;
                            s.hidden = s.hidden && !IsWindowVisible(window);
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&search));
                formFound = search.found;
                formHidden = search.hidden;
                Press(b, IDOK);
            },
            child.dwProcessId);
        EXPECT_TRUE(box.Done());
    }
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(readEnd);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    EXPECT_EQ(exitCode, static_cast<DWORD>(editor::WorkAreaFailedExitStatus));
    EXPECT_EQ(text, engine::messages::WorkAreaFailed);
    EXPECT_TRUE(formFound) << "the form stands, built but hidden";
    EXPECT_TRUE(formHidden);
    // The fourth area failed: the three it had are released, and nothing after.
    // The child's runtime writes its line ends as text.
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_EQ(output, "released\nreleased\nreleased\n");
}

// The child of the test above: the fourth work area cannot be had.
int StartWithoutWorkAreas() {
    CountingAllocator::Install(4);
    CountingAllocator::announce = true;
    InstallFormMessageBoxes();
    TForm1 form;
    Form1 = &form;
    ShowWindow(form.Handle(), SW_SHOW);
    std::printf("shown\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wstring_view(argv[1]) == StartWithoutWorkAreasFlag) {
        return StartWithoutWorkAreas();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
