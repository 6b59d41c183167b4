// The caption names the file as its folder stores it, whatever spelling the
// open dialog returned for it: Windows finds a file by a name in any case.
#include <gtest/gtest.h>

#include <string>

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
