// Execute's write on Windows, with other programs at the save: the write
// keeps new writers out while it runs, yet one already writing does not stop
// it, and a game that holds its save with delete sharing stops no Execute
// (a Select then says the save is being written). Long
// paths through the engine, and one too long for the system.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/save_file_windows.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"
#include "tests/file_holder.h"

namespace {

using engine::PathFromUtf8;
using fixture::SaveFixture;
using testing_support::FileHolder;

const std::vector<std::string> Done = {engine::messages::ConfirmEdit, engine::messages::EditDone};

class WindowsWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetEngineState();
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    }
    void TearDown() override {
        engine::InstallWriteProbe(nullptr);
        form.Commands().CloseApp();
        testing_support::ResetEngineState();
    }
    std::vector<std::string> Texts() const { return recorder.FirstLines(); }
    // Select, Recommend and Execute; the messages from the Execute on.
    void SelectRecommendExecute(const std::string& path) {
        recorder.Clear();
        form.Select(path);
        EXPECT_EQ(Texts(), std::vector<std::string>{}) << "Select said something";
        form.Commands().Button2Click();
        recorder.Clear();
        form.Commands().Button3Click();
    }

    testing_support::TempDir dir;
    testing_support::MessageRecorder recorder;
    fixture::ScriptedForm form;
    const std::string save = dir.File("ヌビラカSA.QXD");
};

TEST_F(WindowsWriteTest, NoOtherProgramCanOpenTheSaveForWritingWhileExecuteWrites) {
    SaveFixture::Standard().WriteTo(save);
    bool heldDuringWrite = true;
    engine::InstallWriteProbe(testing_support::BeforeTheWrite([&] {
        const FileHolder game(PathFromUtf8(save), L"all");
        heldDuringWrite = game.Held();
    }));
    SelectRecommendExecute(save);
    EXPECT_EQ(Texts(), Done);
    EXPECT_FALSE(heldDuringWrite);
    EXPECT_NE(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());

    // Once Execute is done the game can open it again.
    const FileHolder after(PathFromUtf8(save), L"all");
    EXPECT_TRUE(after.Held());
}

TEST_F(WindowsWriteTest, AHolderWithDeleteSharingStopsNoExecuteAndSelectSaysItIsBeingWritten) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    ASSERT_TRUE(engine::State.Located);
    form.Commands().Button2Click();
    {
        const FileHolder game(PathFromUtf8(save), L"all");
        ASSERT_TRUE(game.Held());
        recorder.Clear();
        form.Commands().Button3Click();
        EXPECT_EQ(Texts(), Done);
        EXPECT_TRUE(engine::State.Located);
        recorder.Clear();
        form.Select(save);
        EXPECT_EQ(Texts(), std::vector<std::string>{engine::messages::SaveBeingWritten});
        EXPECT_FALSE(engine::State.Located);
    }
    // Read once the game let go: the test's own reader does not share deleting.
    EXPECT_NE(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

TEST(SystemPath, OnlyALongPathGetsTheLongPathPrefix) {
    const std::string longFolder = "C:\\" + std::string(300, 'd');
    struct Case {
        std::string path;
        std::wstring expected;
    };
    const Case cases[] = {
        {"C:\\games\\ヌビラカSA.QXD", L"C:\\games\\ヌビラカSA.QXD"},
        {longFolder + "\\x.QXD", L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\x.QXD"},
        {longFolder + "/a/../x.QXD", L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\x.QXD"},
        {"\\\\server\\share\\" + std::string(300, 'u'),
         L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'u')},
        {"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::SystemPath(c.path), c.expected) << c.path;
}

// A folder chain under `base` making `name` in it end at `total` characters.
std::wstring LongFolder(const std::wstring& base, std::size_t total, const std::wstring& name) {
    std::wstring folder = base;
    while (folder.size() + 1 + name.size() < total) {
        const std::size_t left = total - folder.size() - 1 - name.size();
        // Each part at most 200: a part of a path has a bound of its own.
        const std::size_t part = left > 201 ? 200 : left - 1;
        folder += L"\\" + std::wstring(part, L'p');
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
    }
    return folder;
}

void RemoveLongFolder(std::wstring folder, const std::wstring& base) {
    while (folder.size() > base.size()) {
        WIN32_FIND_DATAW found{};
        const HANDLE listing = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &found);
        if (listing != INVALID_HANDLE_VALUE) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                    DeleteFileW((L"\\\\?\\" + folder + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(listing, &found));
            FindClose(listing);
        }
        RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
        folder.resize(folder.find_last_of(L'\\'));
    }
}

std::vector<std::uint8_t> ReadLong(const std::wstring& path) {
    engine::SaveFile file(engine::Utf8FromPath(path));
    const std::optional<engine::FileStatus> status = file.Status();
    std::vector<std::uint8_t> bytes(status ? static_cast<std::size_t>(status->Length) : 0);
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

TEST_F(WindowsWriteTest, LongPathsGoThroughSelectBackupAndExecute) {
    const std::wstring base = PathFromUtf8(testing_support::Utf8(dir.Path())).wstring();
    const std::wstring name = L"ヌビラカSA.QXD";
    for (const std::size_t total : {std::size_t{300}, std::size_t{1000}}) {
        SCOPED_TRACE(total);
        const std::wstring folder = LongFolder(base, total, name);
        const std::wstring path = folder + L"\\" + name;
        ASSERT_EQ(path.size(), total);
        // Written through the system's own long-path form.
        const HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::vector<std::uint8_t> bytes = SaveFixture::Standard().Bytes();
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);

        SelectRecommendExecute(engine::Utf8FromPath(path));
        EXPECT_EQ(Texts(), Done);
        EXPECT_EQ(ReadLong(folder + L"\\ヌビラカSA.BAK"), bytes);
        const std::vector<std::uint8_t> edited = ReadLong(path);
        EXPECT_EQ(edited.size(), bytes.size());
        EXPECT_NE(edited, bytes);
        RemoveLongFolder(folder, base);
    }
}

TEST_F(WindowsWriteTest, APathTooLongForTheSystemGivesTheOpenFailure) {
    const std::string path = testing_support::Utf8(dir.Path()) + "\\" + std::string(40000, 'x');
    form.Select(path);
    EXPECT_EQ(Texts(), std::vector<std::string>{engine::messages::OpenFailed});
    EXPECT_EQ(recorder.Messages().back().Icon, engine::MessageIcon::Error);
    EXPECT_FALSE(engine::State.Located);
}

// The editor's own manifest, as the system reads it from the executable
// (resource 1 of type 24, RT_MANIFEST).
std::string EditorManifest() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path = path.substr(0, path.find_last_of(L'\\') + 1) +
           PathFromUtf8(EDITOR_EXE_FROM_TESTS).wstring();
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const HMODULE editor = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (editor == nullptr) {
        ADD_FAILURE() << "cannot load " << engine::Utf8FromPath(path) << ": " << GetLastError();
        return {};
    }
    std::string text;
    if (const HRSRC found = FindResourceW(editor, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(editor, found)));
        if (bytes != nullptr) text.assign(bytes, SizeofResource(editor, found));
    }
    FreeLibrary(editor);
    return text;
}

TEST(EditorManifest, DeclaresLongPaths) {
    const std::string manifest = EditorManifest();
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos);
}

}  // namespace
