#include <gtest/gtest.h>

#include "engine/message_box.h"
#include "engine/messages.h"

namespace {

using engine::MessageAnswer;
using engine::MessageButtons;
using engine::MessageIcon;

TEST(MessageBox, WithoutPresenterAQuestionIsAnsweredCancelAndTheTextGoesToStandardError) {
    engine::InstallMessagePresenter(nullptr);
    ::testing::internal::CaptureStderr();
    const MessageAnswer question = engine::ShowMessage(
        engine::messages::ConfirmEdit, MessageIcon::Question, MessageButtons::OkCancel);
    const MessageAnswer notice =
        engine::ShowMessage(engine::messages::EditDone, MessageIcon::Information);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(question, MessageAnswer::Cancel);
    EXPECT_EQ(notice, MessageAnswer::Ok);
    EXPECT_NE(printed.find(engine::messages::ConfirmEdit), std::string::npos);
    EXPECT_NE(printed.find(engine::messages::EditDone), std::string::npos);
}

TEST(MessageBox, PresenterGetsTitleTextIconAndButtonsAndItsAnswerIsReturned) {
    engine::Message seen{};
    engine::InstallMessagePresenter([&seen](const engine::Message& message) {
        seen = message;
        return MessageAnswer::Ok;
    });
    EXPECT_EQ(engine::ShowMessage("text", MessageIcon::Exclamation, MessageButtons::OkCancel),
              MessageAnswer::Ok);
    EXPECT_EQ(seen.Title, "ヌビラカ Editor");
    EXPECT_EQ(seen.Text, "text");
    EXPECT_EQ(seen.Icon, MessageIcon::Exclamation);
    EXPECT_EQ(seen.Buttons, MessageButtons::OkCancel);
    engine::InstallMessagePresenter(nullptr);
}

}  // namespace
