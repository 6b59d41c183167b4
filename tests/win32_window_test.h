// The Windows form under test, shown in a fresh engine state with a scratch
// folder of a Japanese name and the engine's messages recorded. Each concern
// of the window has its file: win32_window_layout_test.cpp, _typing_, _commands_,
// _message_box_, _open_dialog_, _dpi_, _resources_, _fonts_, _older_windows_ and
// _updown_.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/message_box.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"
#include "fixture/win32_window_driver.h"
#include "tests/engine_test_support.h"

namespace win32_window_tests {

class Win32WindowTest : public ::testing::Test, protected fixture::Win32FormDriver {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string WriteFile(const std::string& name, const fixture::SaveFixture& file) const;
    std::string PathOf(const std::string& name) const;
    static std::vector<std::uint8_t> Bytes(const std::string& path);

    struct Expected {
        std::string text;
        engine::MessageIcon icon;
    };
    void ExpectMessages(const std::vector<Expected>& expected) const;

    std::unique_ptr<testing_support::TempDir> dir;
    std::string folder;  // a Japanese name inside the scratch folder
    std::unique_ptr<testing_support::MessageRecorder> recorder;
};

std::size_t StandardStart(engine::ParameterBlock block);

// The standard file after Recommend and Execute with the start-up ticks.
fixture::SaveFixture RecommendedStandard(engine::GeneralNumber general);

// The child of the start-up test, run by this same program with the flag.
inline constexpr wchar_t StartWithoutWorkAreasFlag[] = L"--start-without-work-areas";
int StartWithoutWorkAreas();

}  // namespace win32_window_tests
