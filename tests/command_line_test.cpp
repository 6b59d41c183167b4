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
    const std::string help = editor::AnswerText(editor::ReadArguments({"--help"}));
    EXPECT_EQ(help.rfind("使い方: nubiraka-editor", 0), 0u) << help;
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_EQ(editor::AnswerText(editor::ReadArguments({"--version"})),
              std::string("ヌビラカ Editor ") + editor::Version);
    const std::string refused = editor::AnswerText(editor::ReadArguments({"--open"}));
    EXPECT_EQ(refused, "不明なオプションです: --open\n\n" + help);
    EXPECT_EQ(editor::AnswerText(editor::ReadArguments({"x.QXD"})), "");
}

}  // namespace
