// The save file while another program holds it open: sharing for reading and
// writing lets Select and Execute through; no sharing makes the open fail and
// nothing is written.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace {

using engine::MessageIcon;
using fixture::SaveFixture;
using testing_support::EngineTest;
using testing_support::ExpectOnlyMessage;

// hold_file.exe, built beside the test program, holding a file while alive.
class FileHolder {
public:
    FileHolder(const std::filesystem::path& file, const std::wstring& sharing) {
        SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        if (!CreatePipe(&childInput, &toChild_, &inherited, 0)) return;
        if (!CreatePipe(&fromChild_, &childOutput, &inherited, 0)) return;
        SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = childOutput;
        const std::filesystem::path helper = ProgramFolder() / L"hold_file.exe";
        std::wstring command =
            L"\"" + helper.wstring() + L"\" \"" + file.wstring() + L"\" " + sharing;
        const bool started = CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, TRUE,
                                            0, nullptr, nullptr, &startup, &process_) != 0;
        CloseHandle(childInput);
        CloseHandle(childOutput);
        if (!started) return;

        std::string said;
        char chunk[16];
        DWORD count = 0;
        while (said.find('\n') == std::string::npos &&
               ReadFile(fromChild_, chunk, sizeof(chunk), &count, nullptr) && count > 0) {
            said.append(chunk, count);
        }
        held_ = said == "held\n";
    }

    ~FileHolder() {
        if (toChild_ != nullptr) CloseHandle(toChild_);  // its input ends: it lets go and exits
        if (process_.hProcess != nullptr) {
            WaitForSingleObject(process_.hProcess, INFINITE);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (fromChild_ != nullptr) CloseHandle(fromChild_);
    }

    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool Held() const { return held_; }

private:
    static std::filesystem::path ProgramFolder() {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        return std::filesystem::path(path).parent_path();
    }

    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool held_ = false;
};

class ShareModeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SaveFixture::Standard().WriteTo(save);
    }

    static void EditGold() {
        engine::EditRequest request;
        request.Gold = 999;
        request.GoldTicked = true;
        engine::ApplyEdits(request);
    }

    const std::string save = dir.File("ヌビラカSA.QXD");
};

TEST_F(ShareModeTest, AHolderThatSharesReadingAndWritingLetsSelectAndExecuteThrough) {
    FileHolder holder(engine::PathFromUtf8(save), L"readwrite");
    ASSERT_TRUE(holder.Held());

    ASSERT_TRUE(Select(save));
    EXPECT_EQ(engine::LoadParameterBlocks(0)->Gold, fixture::KnownGold);
    EditGold();
    ASSERT_TRUE(engine::WriteParameterBlocks());
    EXPECT_TRUE(recorder.Messages().empty());

    SaveFixture expected = SaveFixture::Standard();
    expected.PutWord(SaveFixture::BlockStart(engine::ParameterBlock::StatusBlock,
                                             SaveFixture::StandardMarkerAt[0]),
                     999);
    EXPECT_EQ(fixture::ReadFileBytes(save), expected.Bytes());
}

TEST_F(ShareModeTest, AHolderThatSharesNothingMakesTheOpenFailAndNothingIsWritten) {
    ASSERT_TRUE(Select(save));
    EditGold();
    {
        FileHolder holder(engine::PathFromUtf8(save), L"none");
        ASSERT_TRUE(holder.Held());

        EXPECT_FALSE(engine::ReadSaveImage());
        ExpectOnlyMessage(recorder, engine::messages::OpenFailed, MessageIcon::Error);
        recorder.Clear();
        EXPECT_FALSE(engine::WriteParameterBlocks());
        ExpectOnlyMessage(recorder, engine::messages::OpenFailed, MessageIcon::Error);
    }
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

}  // namespace
