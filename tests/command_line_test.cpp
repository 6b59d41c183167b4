// What the program's arguments ask for, on both platforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/version.h"

namespace {

using editor::StartRequest;
using Action = StartRequest::Action;

TEST(CommandLine, OnlyTheFirstArgumentCountsAndOnlyDoubleDashesAreOptions) {
    struct Case {
        std::vector<std::string> arguments;
        Action what;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {{}, Action::OpenWindow, std::nullopt},
        {{"ヌビラカSA.QXD"}, Action::OpenWindow, "ヌビラカSA.QXD"},
        {{"ヌビラカSA.QXD", "--help"}, Action::OpenWindow, "ヌビラカSA.QXD"},
        {{"--help"}, Action::ShowHelp, std::nullopt},
        {{"-h"}, Action::ShowHelp, std::nullopt},
        {{"-h", "ヌビラカSA.QXD"}, Action::ShowHelp, std::nullopt},
        {{"-help"}, Action::OpenWindow, "-help"},
        {{"--", "-h"}, Action::OpenWindow, "-h"},
        {{"--version", "ヌビラカSA.QXD"}, Action::ShowVersion, std::nullopt},
        {{"--open"}, Action::Refuse, std::nullopt},
        {{"---"}, Action::Refuse, std::nullopt},
        {{"--", "--help"}, Action::OpenWindow, "--help"},
        {{"--", "-x.QXD"}, Action::OpenWindow, "-x.QXD"},
        {{"--"}, Action::OpenWindow, std::nullopt},
        {{"-x.QXD"}, Action::OpenWindow, "-x.QXD"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        const StartRequest request = editor::ReadArguments(c.arguments);
        EXPECT_EQ(request.What, c.what);
        EXPECT_EQ(request.File, c.file);
    }
}

// The answers as a player reads them.
constexpr const char* UsageText =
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

TEST(CommandLine, EachAnswerSaysWhatItShould) {
    const struct {
        std::vector<std::string> arguments;
        std::string answer;
    } cases[] = {
        {{"--help"}, UsageText},
        {{"-h"}, UsageText},
        {{"--version"}, std::string("ヌビラカ Editor ") + editor::Version},
        {{"--open"}, std::string("不明なオプションです: --open\n\n") + UsageText},
        {{"x.QXD"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(editor::AnswerText(editor::ReadArguments(c.arguments)), c.answer);
    }
}

}  // namespace
