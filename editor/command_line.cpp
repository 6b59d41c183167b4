#include "editor/command_line.h"

#include <cstdio>

#include "editor/edit_confirmation.h"
#include "editor/version.h"
#include "engine/messages.h"

namespace editor {

namespace {

constexpr std::string_view EndOfOptions = "--";
constexpr std::string_view HelpOption = "--help";
constexpr std::string_view ShortHelpOption = "-h";
constexpr std::string_view VersionOption = "--version";

// Short lines, for the Windows program's message box; a tab before each
// option's text lines the column up there and in a terminal alike.
constexpr const char* Usage =
    "使い方:\n"
    "  nubiraka-editor [[--] セーブファイル]\n"
    "  nubiraka-editor --help | --version\n"
    "\n"
    "ヌビラカのセーブファイルの値を変更します。\n"
    "セーブファイルを指定すると、\n"
    "選択したときと同じように開きます。\n"
    "「-」で始まる名前は、前に -- を付けます。\n"
    "\n"
    "  -h, --help\tこの説明を表示します\n"
    "  --version\tバージョンを表示します";
constexpr const char* Refusal = "不明なオプションです: {}";
constexpr const char* VersionLine = "{} {}";

}  // namespace

StartRequest ReadArguments(const std::vector<std::string>& arguments) {
    StartRequest request;
    if (arguments.empty()) return request;
    const std::string& first = arguments.front();
    if (first == HelpOption || first == ShortHelpOption) {
        request.What = StartRequest::Action::ShowHelp;
    } else if (first == VersionOption) {
        request.What = StartRequest::Action::ShowVersion;
    } else if (first == EndOfOptions) {
        if (arguments.size() > 1) request.File = arguments[1];
    } else if (first.starts_with(EndOfOptions)) {
        request.What = StartRequest::Action::Refuse;
        request.Refused = first;
    } else {
        request.File = first;
    }
    return request;
}

std::string AnswerText(const StartRequest& request) {
    switch (request.What) {
        case StartRequest::Action::ShowHelp:
            return Usage;
        case StartRequest::Action::ShowVersion:
            return VersionText();
        case StartRequest::Action::Refuse:
            return Filled(Refusal, {request.Refused}) + "\n\n" + Usage;
        case StartRequest::Action::OpenWindow:
            break;
    }
    return {};
}

std::string VersionText() {
    return Filled(VersionLine, {engine::messages::Title, Version});
}

int AnswerOnStandardStreams(const StartRequest& request) {
    const bool refused = request.What == StartRequest::Action::Refuse;
    const std::string text = AnswerText(request) + "\n";
    std::fputs(text.c_str(), refused ? stderr : stdout);
    return refused ? RefusedOptionExitStatus : 0;
}

}  // namespace editor
