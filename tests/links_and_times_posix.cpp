// Modification times and links in the tests, with the POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "tests/engine_test_support.h"

namespace testing_support {

void SetModifiedAgo(const std::filesystem::path& path, std::chrono::minutes age) {
    const std::time_t then = std::time(nullptr) - std::chrono::seconds{age}.count();
    const timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<FolderLinkKind> FolderLinkKinds() {
    return {
        {"symbolic link", [](const std::filesystem::path& target, const std::filesystem::path& at) {
             std::filesystem::create_directory_symlink(target, at);
             return std::string();
         }}};
}

}  // namespace testing_support
