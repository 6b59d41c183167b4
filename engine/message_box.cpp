#include "engine/message_box.h"

#include <iostream>
#include <utility>

#include "engine/messages.h"

namespace engine {
namespace {

MessageAnswer ReportToStandardError(const Message& message) {
    std::cerr << message.Title << ": " << message.Text << '\n';
    return message.Buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

MessagePresenter& Presenter() {
    static MessagePresenter presenter = ReportToStandardError;
    return presenter;
}

}  // namespace

void InstallMessagePresenter(MessagePresenter presenter) {
    Presenter() = presenter ? std::move(presenter) : MessagePresenter(ReportToStandardError);
}

MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) {
    return Presenter()(Message{messages::Title, text, icon, buttons});
}

}  // namespace engine
