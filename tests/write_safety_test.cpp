// Execute never writes over a save another program made after the editor's
// last look, and a failed write is reported as such and undone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/form_view.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace {

using engine::MessageIcon;
using engine::ParameterBlock;
using fixture::SaveFixture;

std::size_t StandardStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

class WriteSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetEngineState();
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
        save = dir.File("ヌビラカSA.QXD");
        SaveFixture::Standard().WriteTo(save);
        form.Select(save);
        ASSERT_TRUE(engine::State.Located);
        form.Commands().Button2Click();
        recorder.Clear();
    }
    void TearDown() override {
        engine::InstallWriteProbe(nullptr);
        form.Commands().CloseApp();
        testing_support::ResetEngineState();
    }

    void Execute() { form.Commands().Button3Click(); }
    // Each message by its first line: the confirmation by its question.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const engine::Message& message : recorder.Messages())
            texts.push_back(message.Text.substr(0, message.Text.find('\n')));
        return texts;
    }
    // The game saving: one byte at `at` changed.
    std::vector<std::uint8_t> GameSaves(std::size_t at) {
        std::fstream file(engine::PathFromUtf8(save),
                          std::ios::binary | std::ios::in | std::ios::out);
        return GameSavesThrough(file, at);
    }
    // In place, through a file the game holds open for writing.
    std::vector<std::uint8_t> GameSavesThrough(std::fstream& file, std::size_t at) {
        std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(save);
        bytes[at] ^= 0x5A;
        file.seekp(static_cast<std::streamoff>(at));
        file.put(static_cast<char>(bytes[at]));
        file.flush();
        return bytes;
    }

    testing_support::TempDir dir;
    testing_support::MessageRecorder recorder;
    fixture::ScriptedForm form;
    std::string save;
};

const std::vector<std::string> Done = {engine::messages::ConfirmEdit, engine::messages::EditDone};

// The game saves right after a write: the next Execute must not write the
// older blocks over that save.
TEST_F(WriteSafetyTest, ASaveMadeRightAfterAWriteIsNeverOverwritten) {
    ASSERT_TRUE(engine::WriteParameterBlocks());
    const std::vector<std::uint8_t> game = GameSaves(10);
    EXPECT_TRUE(recorder.Messages().empty());

    Execute();
    EXPECT_EQ(Texts(), (std::vector<std::string>{engine::messages::ConfirmEdit,
                                                 engine::messages::ChangedSinceSelect}));
    EXPECT_EQ(fixture::ReadFileBytes(save), game);
}

// Two Executes in a row, with nothing else writing: both write.
TEST_F(WriteSafetyTest, TheReloadKeepsTheNextExecuteWriting) {
    Execute();
    form.SetFieldText(editor::NumberField::CSpinEdit1, "4321");
    Execute();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           engine::messages::ConfirmEdit, engine::messages::EditDone,
                           engine::messages::ConfirmEdit, engine::messages::EditDone}));
    const std::vector<std::uint8_t> after = fixture::ReadFileBytes(save);
    EXPECT_EQ(fixture::WordAt(after,
                              StandardStart(ParameterBlock::StatusBlock) + fixture::format::GoldAt),
              4321);
}

TEST_F(WriteSafetyTest, ASaveMadeBetweenTheCheckAndTheWriteIsFoundAndReported) {
    struct Case {
        const char* what;
        std::size_t at;
    };
    // Outside the blocks' span, and between two blocks that lie close together.
    const Case cases[] = {
        {"before the blocks", 10},
        {"between two blocks", StandardStart(ParameterBlock::LevelTable) + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFixture::Standard().WriteTo(save);
        form.Select(save);
        recorder.Clear();
        std::vector<std::uint8_t> game;
        // Held open for writing from before Execute: where the system could
        // keep a new writer out during the write, this one was already in.
        std::fstream held(engine::PathFromUtf8(save),
                          std::ios::binary | std::ios::in | std::ios::out);
        engine::InstallWriteProbe(
            testing_support::BeforeTheWrite([&] { game = GameSavesThrough(held, c.at); }));
        Execute();
        engine::InstallWriteProbe(nullptr);
        EXPECT_EQ(Texts(), (std::vector<std::string>{engine::messages::ConfirmEdit,
                                                     engine::messages::ChangedSinceSelect}));
        EXPECT_FALSE(engine::State.Located);
        // The game's byte stands; only the blocks were written.
        EXPECT_EQ(fixture::ReadFileBytes(save)[c.at], game[c.at]);
    }
}

TEST_F(WriteSafetyTest, FilesFarLargerThanAnySaveAreNotLocated) {
    const std::string large = dir.File("ヌビラカSB.QXD");
    SaveFixture::Standard().WriteTo(large);
    std::filesystem::resize_file(engine::PathFromUtf8(large), engine::MaxSaveFileLength + 1);
    form.Select(large);
    EXPECT_EQ(Texts(), std::vector<std::string>{engine::messages::SearchFailed});
    EXPECT_FALSE(std::filesystem::exists(engine::PathFromUtf8(dir.File("ヌビラカSB.BAK"))));
    recorder.Clear();
    Execute();
    EXPECT_EQ(Texts(), std::vector<std::string>{engine::messages::NotLocated});

    // Up to the bound a file is searched as far as the image reaches.
    std::filesystem::resize_file(engine::PathFromUtf8(large), engine::MaxSaveFileLength);
    recorder.Clear();
    form.Select(large);
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_TRUE(engine::State.Located);
}

}  // namespace
