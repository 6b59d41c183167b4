// The file layer and symbolic links, which POSIX tests can make freely.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"
#include "tests/helper_program.h"

namespace {

using engine::PathFromUtf8;
using testing_support::TempDir;

TEST(WriteFileReplacingPosix, ALinkAtTheTargetIsReplacedAndWhatItPointsToIsUntouched) {
    TempDir dir;
    const std::string pointed = dir.File("pointed.dat");
    const std::string target = dir.File("x.BAK");
    const std::vector<std::uint8_t> old(300, 0x42);
    const std::vector<std::uint8_t> bytes{9, 8, 7};
    fixture::WriteFileBytes(pointed, old);
    std::filesystem::create_symlink(PathFromUtf8(pointed), PathFromUtf8(target));

    ASSERT_TRUE(engine::WriteFileReplacing(bytes.data(), bytes.size(), target));
    EXPECT_FALSE(std::filesystem::is_symlink(PathFromUtf8(target)));
    EXPECT_EQ(fixture::ReadFileBytes(target), bytes);
    EXPECT_EQ(fixture::ReadFileBytes(pointed), old);
}

TEST(WriteFileReplacingPosix, ALinkOfTheTemporariesNamingIsNotRemoved) {
    TempDir dir;
    const std::string pointed = dir.File("pointed.dat");
    fixture::WriteFileBytes(pointed, {1});
    const std::string link = dir.File(".nubiraka-editor-0123456789abcdef.tmp");
    std::filesystem::create_symlink(PathFromUtf8(pointed), PathFromUtf8(link));

    engine::RemoveLeftoverTemporaries(testing_support::Utf8(dir.Path()));
    EXPECT_TRUE(std::filesystem::is_symlink(PathFromUtf8(link)));
    EXPECT_EQ(fixture::ReadFileBytes(pointed), std::vector<std::uint8_t>{1});
}

// A write ended by a signal the program can catch leaves no temporary: the
// handler removes it, and the program still ends by that signal.
TEST(WriteFileReplacingPosix, AWriteEndedByASignalLeavesNoTemporary) {
    const std::vector<std::uint8_t> old{1, 2, 3};
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string target = dir.File("ヌビラカSA.BAK");
        fixture::WriteFileBytes(target, old);
        testing_support::HelperProgram writer("write_paused", {target});
        ASSERT_EQ(writer.FirstLine(), "writing");
        const std::vector<std::string> during = testing_support::FolderTree(dir.Path());
        ASSERT_EQ(during.size(), 2u);
        EXPECT_TRUE(engine::IsTemporaryName(during[0])) << during[0];
        EXPECT_TRUE(writer.EndsBy(signal));
        EXPECT_EQ(testing_support::FolderTree(dir.Path()),
                  std::vector<std::string>{"ヌビラカSA.BAK"});
        EXPECT_EQ(fixture::ReadFileBytes(target), old);
    }
}

}  // namespace
