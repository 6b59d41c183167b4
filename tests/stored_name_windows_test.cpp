// The caption names the file as its folder stores it, whatever spelling the
// open dialog returned for it: Windows finds a file by a name in any case.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/save_file.h"
#include "engine/stored_name.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace {

struct NameCase {
    const char* name;
    const char* asked;
    const char* shown;
};

class StoredNameTest : public ::testing::TestWithParam<NameCase> {
protected:
    void SetUp() override {
        fixture::SaveFixture::Standard().WriteTo(dir.File("ヌビラカSA.QXD"));
        fixture::SaveFixture::Standard().WriteTo(dir.File("ヌビラカSB.QXD"));
    }
    testing_support::TempDir dir;
};

TEST_P(StoredNameTest, IsTheNameTheFolderHolds) {
    EXPECT_EQ(engine::StoredFileName(dir.File(GetParam().asked)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, StoredNameTest,
                         ::testing::Values(
                             // What Wine's dialog returns for a typed "ヌビラカSA".
                             NameCase{"ExtensionInLowerCase", "ヌビラカSA.qxd", "ヌビラカSA.QXD"},
                             NameCase{"AllInLowerCase", "ヌビラカsb.qxd", "ヌビラカSB.QXD"},
                             NameCase{"AsStored", "ヌビラカSA.QXD", "ヌビラカSA.QXD"},
                             // A typed name need not exist.
                             NameCase{"NoSuchFile", "ヌビラカsc.qxd", "ヌビラカsc.qxd"},
                             // Never another file that a pattern would match.
                             NameCase{"APattern", "ヌビラカS?.qxd", "ヌビラカS?.qxd"}),
                         [](const ::testing::TestParamInfo<NameCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(StoredNameLongPathTest, IsFoundBeyondTheShortPathBound) {
    testing_support::TempDir dir;
    // Three parts of 120 characters: over 360 in all. (Wine finds such a path
    // even without the \\?\ form; Windows without long-path support does not.)
    std::wstring folder = engine::PathFromUtf8(testing_support::Utf8(dir.Path())).wstring();
    std::vector<std::wstring> made;
    for (int part = 0; part < 3; ++part) {
        folder += L"\\" + std::wstring(120, static_cast<wchar_t>(L'a' + part));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
        made.push_back(folder);
    }
    const std::wstring stored = folder + L"\\ヌビラカSA.QXD";
    const HANDLE file = CreateFileW((L"\\\\?\\" + stored).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    EXPECT_EQ(engine::StoredFileName(engine::Utf8FromPath(folder + L"\\ヌビラカSA.qxd")),
              "ヌビラカSA.QXD");
    DeleteFileW((L"\\\\?\\" + stored).c_str());
    for (auto part = made.rbegin(); part != made.rend(); ++part) {
        RemoveDirectoryW((L"\\\\?\\" + *part).c_str());
    }
}

TEST(StoredNameCaptionTest, SelectShowsTheStoredNameInTheCaption) {
    testing_support::TempDir dir;
    testing_support::ResetEngineState();
    const testing_support::MessageRecorder recorder;
    fixture::SaveFixture::Standard().WriteTo(dir.File("ヌビラカSA.QXD"));
    fixture::ScriptedForm form;
    ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    form.Select(dir.File("ヌビラカSA.qxd"));
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_TRUE(recorder.Messages().empty());
    form.Commands().CloseApp();
    testing_support::ResetEngineState();
}

}  // namespace
