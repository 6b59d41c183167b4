// What both windows' programs do around their form, written once: the entry
// that shows an escaping exception, the form the message boxes belong to, the
// window's place on the screen and the icon of each kind of message.
#pragma once

#include <exception>
#include <functional>

#include "engine/message_box.h"

namespace editor {

// Shows the exception's text as an error message.
void ShowException(const std::exception& error);

// The program's body: an exception that escapes it is shown, and the program
// still ends normally. Returns the program's exit status.
int RunProgram(const std::function<void()>& body);

// Names `form` as the program's form (Form1) for as long as it stands, so
// that nothing reaches a form that has gone.
template <typename Form>
class CurrentForm {
public:
    CurrentForm(Form*& current, Form& form) : current_(current) { current_ = &form; }
    ~CurrentForm() { current_ = nullptr; }
    CurrentForm(const CurrentForm&) = delete;
    CurrentForm& operator=(const CurrentForm&) = delete;

private:
    Form*& current_;
};

struct ScreenArea {
    int Left;
    int Top;
    int Width;
    int Height;
};
struct ScreenPoint {
    int Left;
    int Top;
    bool operator==(const ScreenPoint&) const = default;
};

// Where a window of this size stands centred in the work area.
constexpr ScreenPoint CentredIn(const ScreenArea& work, int width, int height) {
    return {work.Left + (work.Width - width) / 2, work.Top + (work.Height - height) / 2};
}

// The platform's icon for each kind of message.
template <typename Icon>
struct MessageIcons {
    Icon Error;
    Icon Exclamation;
    Icon Question;
    Icon Information;

    constexpr Icon For(engine::MessageIcon kind) const {
        switch (kind) {
            case engine::MessageIcon::Error:
                return Error;
            case engine::MessageIcon::Exclamation:
                return Exclamation;
            case engine::MessageIcon::Question:
                return Question;
            case engine::MessageIcon::Information:
                break;
        }
        return Information;
    }
};

}  // namespace editor
