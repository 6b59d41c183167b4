// What the program's arguments ask for, read the same way on both platforms:
// a save to open, or an answer instead of a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace editor {

struct StartRequest {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action What = Action::OpenWindow;
    // With OpenWindow: the save to select once the window is shown.
    std::optional<std::string> File;
    // With Refuse: the option not known.
    std::string Refused;
};

// The arguments after the program's name. Only the first counts: --help
// (or -h), --version, another option starting with "--" (refused), "--" followed by a
// file name (which may then start with '-'), or a file name.
StartRequest ReadArguments(const std::vector<std::string>& arguments);

// The text that answers the request: the usage, the version, or the refusal
// followed by the usage. Empty for OpenWindow.
std::string AnswerText(const StartRequest& request);

// "ヌビラカ Editor 1.0.0".
std::string VersionText();

inline constexpr int RefusedOptionExitStatus = 2;

// For a program with a console: the answer on standard output, or a refusal
// on standard error; the exit status.
int AnswerOnStandardStreams(const StartRequest& request);

}  // namespace editor
