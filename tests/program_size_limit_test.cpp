// The built Linux program started with a save under a file-size limit below
// the save's size: its backup cannot be written, and it must say so rather
// than be ended by SIGXFSZ halfway through, leaving a temporary behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "fixture/save_fixture.h"

namespace {

using fixture::SaveFixture;

constexpr rlim_t Limit = 1024;  // below the standard save's 1500 bytes
static_assert(Limit < SaveFixture::StandardSize);
constexpr int WaitMilliseconds = 60000;  // a bound for a hung program, not a measure

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::current_path() / "program-size-limit.XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The program as a file manager starts it, offscreen, under the limit, with
// the signal's own default whatever this test inherited.
pid_t StartUnderLimit(const std::string& save) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{Limit, Limit};
        signal(SIGXFSZ, SIG_DFL);
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0)
            execl(EDITOR_PROGRAM, EDITOR_PROGRAM, save.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status))
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

TEST(ProgramSizeLimit, ABackupOverTheLimitFailsWithoutEndingTheProgramOrLeavingATemporary) {
    const Folder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string save = (folder.Path() / "ヌビラカSA.QXD").string();
    SaveFixture::Standard().WriteTo(save);
    // A file at the history folder's name: the history then writes nothing,
    // so once the backup's temporary has gone the program has nothing left to
    // write and can be ended at any moment.
    const std::string history = "ヌビラカ Editor バックアップ";
    SaveFixture(16).WriteTo((folder.Path() / history).string());

    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.Path().c_str(), IN_CREATE | IN_DELETE), 0);
    const pid_t program = StartUnderLimit(save);
    ASSERT_GT(program, 0);
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
    ASSERT_GE(ended, 0);

    // Until a file the program made here is removed again, or the program ends.
    std::set<std::string> made;
    bool removed = false;
    bool gone = false;
    while (!removed && !gone) {
        std::array<pollfd, 2> waits{{{watch, POLLIN, 0}, {ended, POLLIN, 0}}};
        if (poll(waits.data(), waits.size(), WaitMilliseconds) <= 0) break;
        alignas(inotify_event) char events[4096];
        ssize_t length = 0;
        while ((length = read(watch, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const std::string name = event->len > 0 ? event->name : "";
                if ((event->mask & IN_CREATE) != 0) made.insert(name);
                if ((event->mask & IN_DELETE) != 0 && made.contains(name)) removed = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        gone = (waits[1].revents & POLLIN) != 0;
    }
    if (!gone) kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    close(ended);
    close(watch);

    EXPECT_FALSE(gone) << "the program " << HowItEnded(status) << " before its backup failed";
    EXPECT_TRUE(removed) << "no temporary came and went";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << HowItEnded(status);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"ヌビラカSA.QXD", history}));
}

}  // namespace
