// What the tests with a game saving beside the editor share: the form, and
// how the game (rewrite_save) writes each save.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace testing_support {

// One whole save the game wrote, never part of one and part of the next.
inline bool IsOneWholeSave(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() == fixture::SaveFixture::StampedSize &&
           bytes == fixture::SaveFixture::Stamped(fixture::FirstStampIn(bytes)).Bytes();
}

// How the game writes each save: rewrite_save's arguments after the path.
struct WriteCase {
    const char* name;
    std::vector<std::string> arguments;
};
inline void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriterBesideTest : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override {
        ResetEngineState();
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    }
    void TearDown() override {
        form.Commands().CloseApp();
        ResetEngineState();
    }
    // The game's arguments: the save, then the case's.
    std::vector<std::string> GameArguments() const {
        std::vector<std::string> arguments{save};
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        return arguments;
    }

    TempDir dir;
    MessageRecorder recorder;
    fixture::ScriptedForm form;
    const std::string save = dir.File("save.QXD");
};

}  // namespace testing_support
