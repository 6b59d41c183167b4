#include "tests/win32_window_test.h"

#include <windows.h>

#include <string_view>

#include "fixture/save_format.h"
#include "win32_window/wide_text.h"

namespace win32_window_tests {

using engine::ParameterBlock;
using fixture::SaveFixture;
namespace format = fixture::format;

void Win32WindowTest::SetUp() {
    engine::FreeWorkAreas();
    testing_support::ResetEngineState();
    engine::InstallDefaultWorkAreaAllocator();
    dir = std::make_unique<testing_support::TempDir>();
    folder = dir->File("ヌビラカ試験");
    CreateDirectoryW(win32_window::Wide(folder).c_str(), nullptr);
    recorder = std::make_unique<testing_support::MessageRecorder>();
    MakeForm();
}

void Win32WindowTest::TearDown() {
    DestroyForm();
    recorder.reset();
    engine::FreeWorkAreas();
    engine::InstallDefaultWorkAreaAllocator();
    dir.reset();
}

std::string Win32WindowTest::WriteFile(const std::string& name, const SaveFixture& file) const {
    const std::string path = PathOf(name);
    file.WriteTo(path);
    return path;
}

std::string Win32WindowTest::PathOf(const std::string& name) const {
    return folder + "\\" + name;
}

std::vector<std::uint8_t> Win32WindowTest::Bytes(const std::string& path) {
    return fixture::ReadFileBytes(path);
}

void Win32WindowTest::ExpectMessages(const std::vector<Expected>& expected) const {
    const std::vector<engine::Message>& shown = recorder->Messages();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].Title, fixture::BoxTitle);
        EXPECT_EQ(shown[i].Text, expected[i].text) << "message " << i;
        EXPECT_EQ(shown[i].Icon, expected[i].icon) << "message " << i;
    }
}

std::size_t StandardStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

SaveFixture RecommendedStandard(engine::GeneralNumber general) {
    SaveFixture expected = SaveFixture::Standard();
    const std::size_t status = StandardStart(ParameterBlock::StatusBlock);
    expected.PutWord(status + format::GoldAt, 65535)
        .PutWord(status + format::HpFirstAt, 999)
        .PutWord(status + format::HpSecondAt, 999);
    for (std::size_t card = 0; card < format::Cards; ++card) {
        expected.PutWord(StandardStart(ParameterBlock::CardTable) + format::CardAt(card), 50);
    }
    for (int n = 1; n <= format::Generals; ++n) {
        if (general != engine::AllGenerals && n != general) continue;
        expected.PutWord(StandardStart(ParameterBlock::ExperienceTable) + format::GeneralAt(n),
                         65535);
    }
    return expected;
}

}  // namespace win32_window_tests

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wstring_view(argv[1]) == win32_window_tests::StartWithoutWorkAreasFlag) {
        return win32_window_tests::StartWithoutWorkAreas();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
