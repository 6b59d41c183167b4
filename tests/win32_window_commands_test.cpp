// Each command through the form: the selector, Select, Recommend, Execute
// and its faults, start and close.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/form_commands.h"
#include "editor/form_layout.h"
#include "engine/messages.h"
#include "fixture/counting_allocator.h"
#include "fixture/save_format.h"
#include "tests/confirmation_texts.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using editor::TickBox;
using engine::MessageAnswer;
using engine::MessageButtons;
using engine::MessageIcon;
using engine::ParameterBlock;
using win32_window::ControlId;
using win32_window::Wide;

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
    ExpectMessages({{testing_support::StandardAfterRecommend(general), MessageIcon::Question},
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

// The standard file selected, with only the gold ticked.
class GoldOnlyTest : public Win32WindowTest {
protected:
    void SetUp() override {
        Win32WindowTest::SetUp();
        path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
        Select(path);
        for (int number = 2; number <= editor::TickBoxCount; ++number) {
            SetTicked(number, false);
        }
    }
    // The standard file with this gold.
    static std::vector<std::uint8_t> StandardWithGold(engine::Word16 gold) {
        SaveFixture expected = SaveFixture::Standard();
        expected.PutWord(StandardStart(ParameterBlock::StatusBlock) + fixture::format::GoldAt,
                         gold);
        return expected.Bytes();
    }
    std::string path;
};

TEST_F(GoldOnlyTest, TwoExecutesInARowBothWrite) {
    Type(1, "1000");
    Click(ControlId("Button3"));
    Type(1, "2000");
    Click(ControlId("Button3"));
    ExpectMessages({{testing_support::GoldOnly(1234, 1000), MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information},
                    {testing_support::GoldOnly(1000, 2000), MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information}});
    EXPECT_EQ(Bytes(path), StandardWithGold(2000));
}

TEST_F(GoldOnlyTest, AFieldStillBeingEditedIsClampedBeforeExecuteReadsIt) {
    Type(1, "70000");
    EXPECT_EQ(GetFocus(), Edit(1));
    Click(ControlId("Button3"));
    EXPECT_EQ(FieldText(1), "65535");
    EXPECT_EQ(Bytes(path), StandardWithGold(65535));
}

TEST_F(Win32WindowTest, CancellingTheConfirmationChangesNothing) {
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    Click(ControlId("Button2"));
    recorder->Answer(MessageAnswer::Cancel);
    Click(ControlId("Button3"));
    EXPECT_EQ(Bytes(path), SaveFixture::Standard().Bytes());
    ExpectMessages(
        {{testing_support::StandardAfterRecommend(engine::AllGenerals), MessageIcon::Question}});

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
    ExpectMessages(
        {{"ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。",
          MessageIcon::Error},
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
    // Held without sharing, as by another program.
    ExpectMessages({{"ファイルのオープンに失敗しました。\nファイルが別のプログラムで使用中です。",
                     MessageIcon::Error}});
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
    ExpectMessages(
        {{testing_support::StandardAfterRecommend(engine::AllGenerals), MessageIcon::Question},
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
    const int quitsBefore = QuitsTaken();
    if (byButton) {
        Click(ControlId("Button4"));
    } else {
        SendMessageW(window, WM_CLOSE, 0, 0);
        Pump();
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CountingAllocator::releases, 6);
    EXPECT_EQ(QuitsTaken() - quitsBefore, 1)
        << "the form's end is the program's: the loop is asked to stop";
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

}  // namespace

// The child of the start-up test: the fourth work area cannot be had.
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

}  // namespace win32_window_tests
