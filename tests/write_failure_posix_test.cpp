// A write that fails after the open: the blocks already written are put back
// and the failure is reported as a failed write. A file-size limit below the
// later blocks makes the write fail part-way, as a full disk would.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/scripted_form.h"
#include "tests/engine_test_support.h"

namespace {

using engine::ParameterBlock;
using fixture::SaveFixture;

// Writes at or past `bytes` fail while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_DFL);
        engine::IgnoreFileSizeSignal();  // as both programs do at start
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(WriteFailure, TheWrittenBlocksArePutBackAndTheFailureIsSaid) {
    testing_support::ResetEngineState();
    testing_support::TempDir dir;
    testing_support::MessageRecorder recorder;
    fixture::ScriptedForm form;
    ASSERT_TRUE(form.Commands().Construct(std::nullopt));
    const std::string save = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    form.Commands().Button2Click();
    recorder.Clear();
    {
        // The status and card blocks lie below the limit, the experience table across it.
        const std::size_t limit =
            SaveFixture::BlockStart(
                ParameterBlock::ExperienceTable,
                SaveFixture::StandardMarkerAt[engine::Index(ParameterBlock::ExperienceTable)]) +
            7;
        const FileSizeLimit failing(limit);
        form.Commands().Button3Click();
    }
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_EQ(recorder.Messages()[1].Text,
              "セーブファイルへの書き込みに失敗しました。\nファイルが大きすぎます。");
    EXPECT_EQ(recorder.Messages()[1].Icon, engine::MessageIcon::Error);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(form.FieldText(editor::NumberField::CSpinEdit1), "65535");
    EXPECT_FALSE(engine::State.Located);

    // What the file holds after a failure is found again by a new Select;
    // once the disk has room, Execute writes the values still in the fields.
    recorder.Clear();
    form.Commands().Button3Click();
    EXPECT_EQ(recorder.Messages().back().Text, engine::messages::NotLocated);
    form.Select(save);
    form.Commands().Button2Click();
    recorder.Clear();
    form.Commands().Button3Click();
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_EQ(recorder.Messages()[1].Text, engine::messages::EditDone);
    form.Commands().CloseApp();
    testing_support::ResetEngineState();
}

}  // namespace
