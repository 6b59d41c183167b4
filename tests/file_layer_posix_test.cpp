// The file layer and symbolic links, which POSIX tests can make freely.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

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

}  // namespace
