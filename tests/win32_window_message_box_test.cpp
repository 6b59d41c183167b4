// The engine's messages in the system's real message boxes, answered as a
// user does.
#include <windows.h>
// After windows.h, which they build on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/messages.h"
#include "tests/confirmation_texts.h"
#include "tests/win32_window_test.h"
#include "win32_window/control_ids.h"

namespace win32_window_tests {
namespace {

using namespace fixture;
using engine::MessageAnswer;
using engine::MessageIcon;
using win32_window::ControlId;

// ---- Real message boxes -----------------------------------------------------

class RealBoxTest : public Win32WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(RealBoxTest, ExecuteAnsweredInTheRealBoxes) {
    const int answer = GetParam();
    const std::string path = WriteFile("ヌビラカSA.QXD", SaveFixture::Standard());
    Select(path);
    Click(ControlId("Button2"));
    InstallFormMessageBoxes();

    SeenBox question;
    SeenBox done;
    std::vector<ModalWatcher::Action> acts{[&, answer](HWND box) {
        question = Look(box, form->Handle());
        Press(box, answer);
    }};
    if (answer == IDOK) {
        acts.push_back([&](HWND box) {
            done = Look(box, form->Handle());
            Press(box, IDOK);
        });
    }
    ModalWatcher boxes(BoxTitle, acts);
    Click(ControlId("Button3"));
    EXPECT_TRUE(boxes.Done());
    // The real box shows the whole text the commands built, line by line.
    EXPECT_EQ(question.text, testing_support::StandardAfterRecommend(engine::AllGenerals));
    EXPECT_TRUE(question.ownedByTheForm);
    EXPECT_TRUE(question.formDisabled) << "the form takes no input while a box is open";
    EXPECT_TRUE(question.hasCancel);
    EXPECT_EQ(question.defaultButton, IDOK);
    EXPECT_EQ(question.icon, LoadIconW(nullptr, IDI_QUESTION));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    if (answer == IDOK) {
        EXPECT_EQ(done.text, engine::messages::EditDone);
        EXPECT_FALSE(done.hasCancel);
        EXPECT_EQ(done.icon, LoadIconW(nullptr, IDI_INFORMATION));
        EXPECT_EQ(Bytes(path), RecommendedStandard(engine::AllGenerals).Bytes());
    } else {
        EXPECT_EQ(Bytes(path), SaveFixture::Standard().Bytes());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RealBoxTest, ::testing::Values(IDOK, IDCANCEL),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(row.param == IDOK ? "Ok" : "Cancel");
                         });

struct IconCase {
    const char* name;
    MessageIcon icon;
    LPCWSTR systemIcon;
};

class BoxIconTest : public Win32WindowTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(BoxIconTest, EachIconAsTheSystemDrawsIt) {
    InstallFormMessageBoxes();
    SeenBox seen;
    ModalWatcher box(BoxTitle, [&](HWND b) {
        seen = Look(b, form->Handle());
        Press(b, IDOK);
    });
    EXPECT_EQ(engine::ShowMessage("テスト", GetParam().icon), MessageAnswer::Ok);
    ASSERT_TRUE(box.Done());
    EXPECT_EQ(seen.text, "テスト");
    EXPECT_TRUE(seen.ownedByTheForm);
    EXPECT_FALSE(seen.hasCancel);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, GetParam().systemIcon));
}

INSTANTIATE_TEST_SUITE_P(
    Icons, BoxIconTest,
    ::testing::Values(IconCase{"Error", MessageIcon::Error, IDI_ERROR},
                      IconCase{"Exclamation", MessageIcon::Exclamation, IDI_WARNING},
                      IconCase{"Question", MessageIcon::Question, IDI_QUESTION},
                      IconCase{"Information", MessageIcon::Information, IDI_INFORMATION}),
    [](const ::testing::TestParamInfo<IconCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace win32_window_tests
