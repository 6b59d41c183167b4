// The built nubiraka-editor.exe driven from outside, as a person would use
// it: start it, pick the sample save file through the real open dialog,
// take the recommended values, execute, answer both message boxes and close.
// Then the file must differ from its backup in exactly the bytes the edits
// name. Everything reaches the editor as window messages to its controls.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <dlgs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/form_commands.h"
#include "editor/form_layout.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "win32_window/control_ids.h"
#include "win32_window/wide_text.h"

namespace {

using win32_window::Utf8;
using win32_window::Wide;

// Only a guard against a hang: every wait ends as soon as its condition holds.
constexpr DWORD WaitLimitMilliseconds = 60000;
constexpr DWORD PollMilliseconds = 20;

std::wstring EditorPath() {
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
           self.size()) {
        self.resize(self.size() * 2);
    }
    self.resize(length);
    std::wstring path = self.substr(0, self.find_last_of(L'\\') + 1) + Wide(EDITOR_EXE_FROM_TESTS);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full;
}

// Polls until `find` gives something, or the limit passes.
HWND WaitForWindow(const std::function<HWND()>& find) {
    const ULONGLONG deadline = GetTickCount64() + WaitLimitMilliseconds;
    do {
        if (HWND window = find()) return window;
        Sleep(PollMilliseconds);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

bool WaitUntil(const std::function<bool()>& holds) {
    return WaitForWindow([&] { return holds() ? GetDesktopWindow() : nullptr; }) != nullptr;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Through WM_GETTEXT, which reaches into another process's edit fields too.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                             WaitLimitMilliseconds, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, WaitLimitMilliseconds, &copied);
    text.resize(copied);
    return text;
}

// The visible top-level windows of one process with the given class (any, when empty).
std::vector<HWND> TopWindowsOf(DWORD process, const std::wstring& className = {}) {
    struct Search {
        DWORD process;
        std::wstring className;
        std::vector<HWND> found;
    } search{process, className, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s.process && IsWindowVisible(window) &&
                (s.className.empty() || ClassOf(window) == s.className)) {
                s.found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND DialogTitled(DWORD process, const std::wstring& title) {
    for (HWND window : TopWindowsOf(process, L"#32770")) {
        if (TextOf(window) == title) return window;
    }
    return nullptr;
}

// The non-empty texts of a dialog's static controls: a message box's text is one.
std::vector<std::wstring> StaticTexts(HWND dialog) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0) {
                std::wstring text = TextOf(child);
                if (!text.empty())
                    reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Posted, so that a command which opens a modal window does not hold up the test.
void Press(HWND button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(PostMessageW(button, BM_CLICK, 0, 0));
}

class EditorProcess {
public:
    // With a save named on its command line, as Explorer starts it for one.
    explicit EditorProcess(const std::wstring& workingFolder, const std::wstring& argument = {})
        : EditorProcess(workingFolder, argument.empty() ? std::vector<std::wstring>{}
                                                        : std::vector<std::wstring>{argument}) {}
    EditorProcess(const std::wstring& workingFolder, const std::vector<std::wstring>& arguments) {
        const std::wstring path = EditorPath();
        std::wstring commandLine = L"\"" + path + L"\"";
        for (const std::wstring& argument : arguments)
            commandLine += L" \"" + argument + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, workingFolder.c_str(), &startup, &info_) != FALSE;
    }
    ~EditorProcess() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 99);
            WaitForSingleObject(info_.hProcess, WaitLimitMilliseconds);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }

    // The exit status, or nothing when it has not ended within the limit.
    std::optional<DWORD> WaitForExit() const {
        if (WaitForSingleObject(info_.hProcess, WaitLimitMilliseconds) != WAIT_OBJECT_0) return {};
        DWORD status = 0;
        GetExitCodeProcess(info_.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

// A fresh folder with a Japanese name, removed with what it holds.
class JapaneseTempFolder {
public:
    JapaneseTempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                engine::PathFromUtf8("ヌビラカ試験-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(GetTickCount64()));
        std::filesystem::create_directories(path_);
    }
    ~JapaneseTempFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    JapaneseTempFolder(const JapaneseTempFolder&) = delete;
    JapaneseTempFolder& operator=(const JapaneseTempFolder&) = delete;

    std::filesystem::path File(const std::string& utf8Name) const {
        return path_ / engine::PathFromUtf8(utf8Name);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string Utf8Path(const std::filesystem::path& path) {
    return Utf8(path.wstring());
}

// Where a block starts in a file, by the plain marker rule.
std::size_t BlockStartIn(const std::vector<std::uint8_t>& bytes, engine::ParameterBlock block) {
    const std::optional<std::size_t> marker = fixture::MarkerPositionIn(bytes, block);
    EXPECT_TRUE(marker.has_value());
    return fixture::SaveFixture::BlockStart(block, marker.value_or(0));
}

// The file as 推奨 and 実行 with the start-up ticks and the selector at 0 leave it:
// gold, both HP words, every card and every general's experience; nothing else.
std::vector<std::uint8_t> AfterRecommendedEdit(std::vector<std::uint8_t> bytes) {
    using engine::ParameterBlock;
    namespace format = fixture::format;
    fixture::SaveFixture file(0);
    file.Bytes() = std::move(bytes);
    auto put = [&](std::size_t at, int value) {
        file.PutWord(at, static_cast<engine::Word16>(value));
    };
    const std::size_t status = BlockStartIn(file.Bytes(), ParameterBlock::StatusBlock);
    put(status + format::GoldAt, editor::RecommendedGold);
    put(status + format::HpFirstAt, editor::RecommendedHp);
    put(status + format::HpSecondAt, editor::RecommendedHp);
    const std::size_t cards = BlockStartIn(file.Bytes(), ParameterBlock::CardTable);
    for (std::size_t card = 0; card < format::Cards; ++card) {
        put(cards + format::CardAt(card), editor::RecommendedCards);
    }
    const std::size_t experience = BlockStartIn(file.Bytes(), ParameterBlock::ExperienceTable);
    for (int n = 1; n <= format::Generals; ++n) {
        put(experience + format::GeneralAt(n), editor::RecommendedExperience);
    }
    return file.Bytes();
}

std::wstring WordText(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::to_wstring(fixture::WordAt(bytes, at));
}

std::size_t DifferingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < a.size() && at < b.size(); ++at)
        count += a[at] != b[at];
    return count;
}

// The first few positions where the file is not what was expected.
std::string Differences(const std::vector<std::uint8_t>& actual,
                        const std::vector<std::uint8_t>& expected) {
    std::ostringstream out;
    int shown = 0;
    for (std::size_t at = 0; at < actual.size() && shown < 20; ++at) {
        if (actual[at] == expected[at]) continue;
        out << "byte " << at << ": " << int{actual[at]} << " not " << int{expected[at]} << "; ";
        ++shown;
    }
    return out.str();
}

TEST(Win32EndToEnd, SelectRecommendExecuteAndCloseChangeExactlyTheEditedBytes) {
    const JapaneseTempFolder folder;
    const std::filesystem::path save = folder.File("ヌビラカSA.QXD");
    const std::filesystem::path backup = folder.File("ヌビラカSA.BAK");
    const fixture::SaveFixture sample = fixture::SaveFixture::Sample();
    sample.WriteTo(Utf8Path(save));
    const std::vector<std::uint8_t>& original = sample.Bytes();
    const std::size_t status = BlockStartIn(original, engine::ParameterBlock::StatusBlock);

    EditorProcess program(folder.Path().wstring());
    ASSERT_TRUE(program.Started()) << Utf8(EditorPath());
    const std::wstring caption = Wide(editor::FormLayout.Caption);
    const HWND form = WaitForWindow([&]() -> HWND {
        for (HWND window : TopWindowsOf(program.Id())) {
            if (TextOf(window) == caption) return window;
        }
        return nullptr;
    });
    ASSERT_NE(form, nullptr) << "the editor's window did not appear";
    auto control = [&](int id) { return GetDlgItem(form, id); };
    using win32_window::ControlId;
    const HWND gold = control(ControlId(editor::NumberField::CSpinEdit1));
    const HWND hp = control(ControlId(editor::NumberField::CSpinEdit2));
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(hp, nullptr);

    // 選択, and the path typed into the open dialog's file name.
    Press(control(ControlId("Button1")));
    const HWND dialog =
        WaitForWindow([&] { return DialogTitled(program.Id(), Wide(editor::OpenDialog1.Title)); });
    ASSERT_NE(dialog, nullptr) << "the open dialog did not appear";
    HWND fileName = GetDlgItem(dialog, edt1);
    if (fileName == nullptr) fileName = GetDlgItem(dialog, cmb13);
    ASSERT_NE(fileName, nullptr) << "no file name field in the open dialog";
    const std::wstring savePath = save.wstring();
    SendMessageW(fileName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(savePath.c_str()));
    Press(GetDlgItem(dialog, IDOK));

    EXPECT_TRUE(WaitUntil([&] {
        return TextOf(gold) == WordText(original, status + fixture::format::GoldAt);
    })) << "gold shows "
        << Utf8(TextOf(gold));
    EXPECT_EQ(TextOf(hp), WordText(original, status + fixture::format::HpSecondAt));
    EXPECT_EQ(Utf8(TextOf(form)), std::string(editor::FormLayout.Caption) + " - ヌビラカSA.QXD");
    EXPECT_EQ(fixture::ReadFileBytes(Utf8Path(backup)), original);

    // 推奨, then 実行 with its confirmation.
    Press(control(ControlId("Button2")));
    EXPECT_TRUE(
        WaitUntil([&] { return TextOf(gold) == std::to_wstring(editor::RecommendedGold); }));
    Press(control(ControlId("Button3")));
    const std::wstring title = Wide(engine::messages::Title);
    const HWND confirm = WaitForWindow([&] { return DialogTitled(program.Id(), title); });
    ASSERT_NE(confirm, nullptr) << "no confirmation";
    // The question, then each ticked value as the sample holds it and as it will be written.
    EXPECT_EQ(StaticTexts(confirm),
              std::vector<std::wstring>{Wide("パラメータを改造しても宜しいですか？\n\n"
                                             "資金（GOLD）：3850 → 65535\n"
                                             "心臓（HP）：96（120） → 999\n"
                                             "カード（360件すべて）：まちまち → 50\n"
                                             "経験値（武将21人すべて）：まちまち → 65535")});
    EXPECT_NE(GetDlgItem(confirm, IDCANCEL), nullptr);
    EXPECT_EQ(LOWORD(SendMessageW(confirm, DM_GETDEFID, 0, 0)), IDOK);
    EXPECT_EQ(fixture::ReadFileBytes(Utf8Path(save)), original) << "written before OK";
    Press(GetDlgItem(confirm, IDOK));

    const std::wstring done = Wide(engine::messages::EditDone);
    const HWND success = WaitForWindow([&]() -> HWND {
        const HWND box = DialogTitled(program.Id(), title);
        return box != nullptr && StaticTexts(box) == std::vector<std::wstring>{done} ? box
                                                                                     : nullptr;
    });
    ASSERT_NE(success, nullptr) << "no success message";
    EXPECT_EQ(GetDlgItem(success, IDCANCEL), nullptr);
    Press(GetDlgItem(success, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return DialogTitled(program.Id(), title) == nullptr; }));

    // 終了.
    Press(control(ControlId("Button4")));
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));

    const std::vector<std::uint8_t> written = fixture::ReadFileBytes(Utf8Path(save));
    EXPECT_EQ(fixture::ReadFileBytes(Utf8Path(backup)), original);
    ASSERT_EQ(written.size(), original.size());
    const std::vector<std::uint8_t> expected = AfterRecommendedEdit(original);
    EXPECT_EQ(Differences(written, expected), "");
    // The sample holds none of the recommended values: the edits change every card at least.
    EXPECT_GE(DifferingBytes(original, expected), fixture::format::Cards);
}

// The form of the program, whatever its caption says.
HWND FormOf(const EditorProcess& program) {
    return WaitForWindow([&]() -> HWND {
        const std::vector<HWND> forms = TopWindowsOf(program.Id(), L"TForm1");
        return forms.empty() ? nullptr : forms.front();
    });
}

// The message box the program shows, and its text, once it is there.
std::wstring BoxTextOf(const EditorProcess& program, HWND* box) {
    *box = WaitForWindow([&] { return DialogTitled(program.Id(), Wide(engine::messages::Title)); });
    if (*box == nullptr) return {};
    const std::vector<std::wstring> texts = StaticTexts(*box);
    return texts.empty() ? std::wstring() : texts.front();
}

// The form shows the sample's gold once it has selected it, and its name.
void ExpectShowing(HWND form, const fixture::SaveFixture& sample) {
    const std::size_t status = BlockStartIn(sample.Bytes(), engine::ParameterBlock::StatusBlock);
    const HWND gold = GetDlgItem(form, win32_window::ControlId(editor::NumberField::CSpinEdit1));
    EXPECT_TRUE(WaitUntil([&] {
        return TextOf(gold) == WordText(sample.Bytes(), status + engine::GoldPosition);
    })) << "gold shows "
        << Utf8(TextOf(gold));
    EXPECT_EQ(Utf8(TextOf(form)), std::string(editor::FormLayout.Caption) + " - ヌビラカSA.QXD");
}

// One save named, or two as a drop on the program's icon gives: the first
// is selected, and only it is backed up.
class Win32NamedSaves : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Win32NamedSaves, TheFirstSaveNamedOnTheCommandLineIsSelectedAtStartUp) {
    const JapaneseTempFolder folder;
    const std::filesystem::path first = folder.File("ヌビラカSA.QXD");
    const std::filesystem::path second = folder.File("ヌビラカSB.QXD");
    const fixture::SaveFixture sample = fixture::SaveFixture::Sample();
    sample.WriteTo(Utf8Path(first));
    fixture::SaveFixture::Standard().WriteTo(Utf8Path(second));
    std::vector<std::wstring> named{first.wstring(), second.wstring()};
    named.resize(GetParam());

    EditorProcess program(folder.Path().wstring(), named);
    ASSERT_TRUE(program.Started());
    const HWND form = FormOf(program);
    ASSERT_NE(form, nullptr);
    ExpectShowing(form, sample);
    EXPECT_EQ(fixture::ReadFileBytes(Utf8Path(folder.File("ヌビラカSA.BAK"))), sample.Bytes());
    EXPECT_FALSE(std::filesystem::exists(folder.File("ヌビラカSB.BAK")));
    Press(GetDlgItem(form, win32_window::ControlId("Button4")));
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(OneOrTwo, Win32NamedSaves, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return row.param == 1 ? std::string("OneSave")
                                                   : std::string("TwoSaves");
                         });

// A program without a console answers --help and --version in a box, and
// refuses an option it does not know, with the usage; no window is opened.
TEST(Win32EndToEnd, OptionsAreAnsweredInABoxInsteadOfAWindow) {
    struct Case {
        const wchar_t* option;
        const char* begins;
        DWORD status;
    };
    const Case cases[] = {
        {L"--help", "使い方:\n  nubiraka-editor", 0},
        {L"-h", "使い方:\n  nubiraka-editor", 0},
        {L"--version", "ヌビラカ Editor ", 0},
        {L"--frobnicate", "不明なオプションです: --frobnicate", 2},
    };
    const JapaneseTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.option));
        EditorProcess program(folder.Path().wstring(), std::wstring(c.option));
        ASSERT_TRUE(program.Started());
        HWND box = nullptr;
        const std::string text = Utf8(BoxTextOf(program, &box));
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(TopWindowsOf(program.Id(), L"TForm1").empty()) << "a window was opened";
        Press(GetDlgItem(box, IDOK));
        EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(c.status));
    }
}

TEST(Win32EndToEnd, AMissingFileNamedOnTheCommandLineGivesTheOpenFailure) {
    const JapaneseTempFolder folder;
    EditorProcess program(folder.Path().wstring(), folder.File("ヌビラカSZ.QXD").wstring());
    ASSERT_TRUE(program.Started());
    HWND box = nullptr;
    EXPECT_EQ(Utf8(BoxTextOf(program, &box)),
              "ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。");
    ASSERT_NE(box, nullptr);
    Press(GetDlgItem(box, IDOK));
    const HWND form = FormOf(program);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Utf8(TextOf(form)), std::string(editor::FormLayout.Caption) + " - ヌビラカSZ.QXD");
    ASSERT_TRUE(WaitUntil(
        [&] { return DialogTitled(program.Id(), Wide(engine::messages::Title)) == nullptr; }));
    Press(GetDlgItem(form, win32_window::ControlId("Button4")));
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

// A save of exactly `total` characters' path, in a chain of folders made
// through the system's long-path form; removed with its folders.
class LongPathSave {
public:
    LongPathSave(const std::filesystem::path& base, std::size_t total) : base_(base.wstring()) {
        const std::wstring name = L"ヌビラカSA.QXD";
        folder_ = base_;
        while (folder_.size() + 1 + name.size() < total) {
            const std::size_t left = total - folder_.size() - 1 - name.size();
            // A part of a path has a bound of its own.
            folder_ += L"\\" + std::wstring(left > 201 ? 200 : left - 1, L'p');
            CreateDirectoryW((L"\\\\?\\" + folder_).c_str(), nullptr);
        }
        path_ = folder_ + L"\\" + name;
        const HANDLE file = CreateFileW((L"\\\\?\\" + path_).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const fixture::SaveFixture sample = fixture::SaveFixture::Sample();
        const std::vector<std::uint8_t>& bytes = sample.Bytes();
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~LongPathSave() {
        for (const wchar_t* name : {L"ヌビラカSA.QXD", L"ヌビラカSA.BAK"})
            DeleteFileW((L"\\\\?\\" + folder_ + L"\\" + name).c_str());
        std::wstring folder = folder_;
        while (folder.size() > base_.size()) {
            RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
            folder.resize(folder.find_last_of(L'\\'));
        }
    }
    LongPathSave(const LongPathSave&) = delete;
    LongPathSave& operator=(const LongPathSave&) = delete;

    const std::wstring& Path() const { return path_; }

private:
    std::wstring base_;
    std::wstring folder_;
    std::wstring path_;
};

class LongPathTest : public ::testing::TestWithParam<std::size_t> {};

// Wine's own file dialog cannot take such a path; named at start-up it opens.
TEST_P(LongPathTest, ASaveNamedAtStartUpOpens) {
    const JapaneseTempFolder folder;
    const LongPathSave save(folder.Path(), GetParam());
    ASSERT_EQ(save.Path().size(), GetParam());
    const fixture::SaveFixture sample = fixture::SaveFixture::Sample();

    EditorProcess program(folder.Path().wstring(), save.Path());
    ASSERT_TRUE(program.Started());
    const HWND form = FormOf(program);
    ASSERT_NE(form, nullptr);
    ExpectShowing(form, sample);
    const HWND box = DialogTitled(program.Id(), Wide(engine::messages::Title));
    ASSERT_EQ(box, nullptr) << "a message: "
                            << Utf8(StaticTexts(box).empty() ? L"" : StaticTexts(box).front());

    // The next 選択 shows its dialog with that file, and the program goes on.
    Press(GetDlgItem(form, win32_window::ControlId("Button1")));
    const HWND dialog =
        WaitForWindow([&] { return DialogTitled(program.Id(), Wide(editor::OpenDialog1.Title)); });
    ASSERT_NE(dialog, nullptr) << "the open dialog did not appear";
    Press(GetDlgItem(dialog, IDCANCEL));
    ASSERT_TRUE(WaitUntil(
        [&] { return DialogTitled(program.Id(), Wide(editor::OpenDialog1.Title)) == nullptr; }));
    Press(GetDlgItem(form, win32_window::ControlId("Button4")));
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPathTest, ::testing::Values(300, 1000),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return std::to_string(row.param) + "Characters";
                         });

}  // namespace
