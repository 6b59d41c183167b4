#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/helper_program.h"

extern char** environ;

namespace testing_support {

HelperProgram::HelperProgram(const std::string& name, const std::vector<std::string>& arguments) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    toChild_ = input[1];
    fromChild_ = output[0];

    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t child = -1;
    const bool started =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (!started) return;
    process_ = child;

    std::string said;
    char chunk[16];
    while (said.find('\n') == std::string::npos) {
        const ssize_t count = ::read(output[0], chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        said.append(chunk, static_cast<std::size_t>(count));
    }
    TakeFirstLine(said);
}

bool HelperProgram::EndsBy(int signal) {
    if (process_ < 0) return false;
    const auto child = static_cast<pid_t>(process_);
    process_ = -1;
    int status = 0;
    if (::kill(child, signal) != 0) return false;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

HelperProgram::~HelperProgram() {
    if (toChild_ >= 0) ::close(static_cast<int>(toChild_));  // its input ends: it exits
    if (process_ >= 0) {
        int status = 0;
        while (::waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (fromChild_ >= 0) ::close(static_cast<int>(fromChild_));
}

}  // namespace testing_support
