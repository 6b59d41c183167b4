// The fixture of the command-layer tests: a form without a window over a
// fresh engine with its work areas, a scratch folder, and a recorder of the
// messages.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/save_engine.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace testing_support {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    }
    void TearDown() override {
        engine::InstallWriteProbe(nullptr);
        form.Commands().CloseApp();
        ResetEngineState();
    }

    TempDir dir;
    MessageRecorder recorder;
    fixture::ScriptedForm form;
};

}  // namespace testing_support
