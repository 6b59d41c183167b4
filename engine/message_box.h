// The one message box of the program. The engine does not know how a box is
// shown: the window installs a presenter; without one the text goes to
// standard error and a question is answered Cancel, so nothing is written
// unasked.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class MessageIcon { Error, Exclamation, Question, Information };
enum class MessageButtons { Ok, OkCancel };  // OK is the default button
enum class MessageAnswer { Ok, Cancel };

struct Message {
    std::string Title;
    std::string Text;
    MessageIcon Icon;
    MessageButtons Buttons;
};

using MessagePresenter = std::function<MessageAnswer(const Message&)>;

// An empty presenter puts the standard-error fallback back.
void InstallMessagePresenter(MessagePresenter presenter);

// Does not return until answered; the title is always messages::Title.
MessageAnswer ShowMessage(const std::string& text, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);

}  // namespace engine
