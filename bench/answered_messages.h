// The benchmarks' message box: every question is answered OK, and the last
// message tells how a command ended.
#pragma once

#include <string>

#include "engine/message_box.h"

inline std::string& LastMessage() {
    static std::string text;
    return text;
}

inline void AnswerEveryMessageOk() {
    engine::InstallMessagePresenter([](const engine::Message& message) {
        LastMessage() = message.Text;
        return engine::MessageAnswer::Ok;
    });
}
