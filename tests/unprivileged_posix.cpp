#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine_test_support.h"

namespace testing_support {

namespace {
constexpr uid_t Nobody = 65534;
}  // namespace

void RunUnprivileged(const std::vector<std::filesystem::path>& handOver,
                     const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    for (const std::filesystem::path& path : handOver) {
        ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0) << path;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(3);
        body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
}

}  // namespace testing_support
