// A write that meets a file-size limit, as on a full disk, in a program that
// started as the editor does. The limit cannot be set from inside a Windows
// program, so size_limit_check.sh runs this twice: "prepare" writes the save
// without a limit, "write" runs Select and Execute under one. Without the
// variable both cases skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace {

using engine::ParameterBlock;
using fixture::SaveFixture;

constexpr const char* PhaseVariable = "NUBIRAKA_SIZE_LIMIT_PHASE";
// Relative: the script runs each phase in the same fresh folder.
const std::string SaveName = "ヌビラカSA.QXD";

// The limit the script sets is 4096 bytes: the status block lies below it,
// the card table across it, the general tables above it.
SaveFixture AcrossTheLimit() {
    SaveFixture save(8000);
    save.PutBlock(ParameterBlock::StatusBlock, 100);
    save.PutBlock(ParameterBlock::CardTable, 3700);
    save.PutBlock(ParameterBlock::LevelTable, 5000);
    save.PutBlock(ParameterBlock::ExperienceTable, 5100);
    save.PutBlock(ParameterBlock::NpTable, 5200);
    return save;
}

bool Phase(const char* name) {
    const char* phase = std::getenv(PhaseVariable);
    return phase != nullptr && std::string(phase) == name;
}

TEST(SizeLimit, Prepare) {
    if (!Phase("prepare")) GTEST_SKIP() << "a phase of size_limit_check.sh";
    AcrossTheLimit().WriteTo(SaveName);
    EXPECT_EQ(fixture::ReadFileBytes(SaveName), AcrossTheLimit().Bytes());
}

TEST(SizeLimit, AFailedWriteLeavesTheFileAsItWasAndSaysSo) {
    if (!Phase("write")) GTEST_SKIP() << "a phase of size_limit_check.sh";
    engine::IgnoreFileSizeSignal();  // as both programs do at start
    testing_support::ResetEngineState();
    testing_support::MessageRecorder recorder;
    fixture::ScriptedForm form;
    ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    form.Select(SaveName);
    ASSERT_TRUE(engine::State.Located);
    form.Commands().Button2Click();
    recorder.Clear();
    form.Commands().Button3Click();

    ASSERT_EQ(recorder.Messages().size(), 2u);
#ifdef _WIN32
    EXPECT_EQ(recorder.FirstLines()[1], engine::messages::WriteFailed);
#else
    EXPECT_EQ(recorder.Messages()[1].Text,
              "セーブファイルへの書き込みに失敗しました。\nファイルが大きすぎます。");
#endif
    EXPECT_EQ(recorder.Messages()[1].Icon, engine::MessageIcon::Error);
    EXPECT_EQ(fixture::ReadFileBytes(SaveName), AcrossTheLimit().Bytes());
    EXPECT_FALSE(engine::State.Located);
    form.Commands().CloseApp();
    testing_support::ResetEngineState();
}

}  // namespace
