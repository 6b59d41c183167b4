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

TEST(CommandLine, EachAnswerSaysWhatItShould) {
    const std::string usage =
        "使い方: nubiraka-editor [[--] セーブファイル]\n"
        "        nubiraka-editor --help | --version\n"
        "\n"
        "ヌビラカのセーブファイルの値を変更します。セーブファイルを指定すると、\n"
        "選択したときと同じように開きます。「-」で始まる名前は前に -- を付けます。\n"
        "\n"
        "  --help     この説明を表示して終了します\n"
        "  --version  バージョンを表示して終了します";
    const struct {
        std::vector<std::string> arguments;
        std::string answer;
    } cases[] = {
        {{"--help"}, usage},
        {{"--version"}, std::string("ヌビラカ Editor ") + editor::Version},
        {{"--open"}, "不明なオプションです: --open\n\n" + usage},
        {{"x.QXD"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(editor::AnswerText(editor::ReadArguments(c.arguments)), c.answer);
    }
}

}  // namespace
