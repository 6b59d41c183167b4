// The platform file layer: replacing a file in one step, the temporaries'
// names and their clean-up, and the bytes Select keeps of the file it read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/call_faults.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace {

using engine::PathFromUtf8;
using testing_support::FolderEntries;
using testing_support::TempDir;

const std::vector<std::uint8_t> NewBytes{1, 2, 3, 0, 255, 7};

engine::FileResult Replace(const std::vector<std::uint8_t>& bytes, const std::string& target) {
    return engine::WriteFileReplacing(bytes.data(), bytes.size(), target);
}

TEST(WriteFileReplacing, WritesANewFileAndReplacesAnOldOneLeavingNoTemporary) {
    TempDir dir;
    const std::string target = dir.File("コピー.BAK");
    ASSERT_TRUE(Replace(NewBytes, target));
    EXPECT_EQ(fixture::ReadFileBytes(target), NewBytes);

    fixture::WriteFileBytes(target, std::vector<std::uint8_t>(5000, 0x55));  // longer
    ASSERT_TRUE(Replace(NewBytes, target));
    EXPECT_EQ(fixture::ReadFileBytes(target), NewBytes);
    EXPECT_TRUE(Replace({}, target));
    EXPECT_TRUE(fixture::ReadFileBytes(target).empty());
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"コピー.BAK"});
}

// A write that fails removes its temporary itself, wherever it failed.
TEST(WriteFileReplacing, AFailedWriteLeavesNoTemporary) {
    using fixture::Call;
    const std::vector<std::uint8_t> old(300, 0x42);
    for (const Call call : {Call::Write, Call::Flush, Call::Close}) {
        SCOPED_TRACE(static_cast<int>(call));
        TempDir dir;
        const std::string target = dir.File("x.BAK");
        fixture::WriteFileBytes(target, old);
        const fixture::CallFault fault(call, 1, fixture::Fault::Fails);
        EXPECT_FALSE(Replace(NewBytes, target));
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"x.BAK"});
        EXPECT_EQ(fixture::ReadFileBytes(target), old);
    }
}

// A temporary whose removal failed with its write stays listed: the next
// command's end removes it, and never a folder that took its name.
TEST(WriteFileReplacing, ATemporaryNotRemovedAtOnceGoesWhenTheCommandEnds) {
    TempDir dir;
    const std::string target = dir.File("x.BAK");
    const std::filesystem::path aside = dir.Path() / "aside.tmp";
    const std::filesystem::path temporary =
        testing_support::FailWriteLeavingItsTemporary(target, aside);
    ASSERT_FALSE(temporary.empty());
    engine::RemoveLiveTemporaries();
    EXPECT_TRUE(std::filesystem::is_directory(temporary));

    std::filesystem::remove(temporary);
    std::filesystem::rename(aside, temporary);
    engine::RemoveLiveTemporaries();
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{});
}

TEST(WriteFileReplacing, AHardLinkedTargetIsReplacedAsANameOnly) {
    TempDir dir;
    const std::string other = dir.File("other.dat");
    const std::string target = dir.File("x.BAK");
    const std::vector<std::uint8_t> old(300, 0x42);
    fixture::WriteFileBytes(other, old);
    std::filesystem::create_hard_link(PathFromUtf8(other), PathFromUtf8(target));

    ASSERT_TRUE(Replace(NewBytes, target));
    EXPECT_EQ(fixture::ReadFileBytes(target), NewBytes);
    EXPECT_EQ(fixture::ReadFileBytes(other), old);
}

TEST(WriteFileReplacing, AFolderOrAMissingFolderFailsAndChangesNothing) {
    TempDir dir;
    const std::string folder = dir.File("x.BAK");
    std::filesystem::create_directory(PathFromUtf8(folder));
    EXPECT_FALSE(Replace(NewBytes, folder));
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(folder)));
    EXPECT_TRUE(FolderEntries(PathFromUtf8(folder)).empty());

    EXPECT_FALSE(Replace(NewBytes, dir.File("missing/x.BAK")));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"x.BAK"});
}

TEST(TemporaryNames, OnlyTheEditorsOwnNamingCounts) {
    struct Case {
        std::string name;
        bool temporary;
    };
    const Case cases[] = {
        {".nubiraka-editor-0123456789abcdef.tmp", true},
        {".backup-fedcba9876543210.tmp", true},  // what earlier builds left
        {".nubiraka-editor-0123456789ABCDEF.tmp", false},
        {".nubiraka-editor-0123456789abcde.tmp", false},
        {".nubiraka-editor-0123456789abcdef0.tmp", false},
        {".nubiraka-editor-0123456789abcdeg.tmp", false},
        {".nubiraka-editor-0123456789abcdef.tmpx", false},
        {"nubiraka-editor-0123456789abcdef.tmp", false},
        {".other-0123456789abcdef.tmp", false},
        {"ヌビラカSA.QXD", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::IsTemporaryName(c.name), c.temporary) << c.name;
}

TEST(TemporaryNames, RemoveLeftoverTemporariesRemovesOnlyPlainFilesOfThatNaming) {
    TempDir dir;
    const std::vector<std::uint8_t> some(10, 1);
    fixture::WriteFileBytes(dir.File(".nubiraka-editor-0123456789abcdef.tmp"), some);
    fixture::WriteFileBytes(dir.File(".backup-fedcba9876543210.tmp"), some);
    fixture::WriteFileBytes(dir.File(".nubiraka-editor-0123456789abcde.tmp"), some);
    fixture::WriteFileBytes(dir.File("ヌビラカSA.QXD"), some);
    std::filesystem::create_directory(
        PathFromUtf8(dir.File(".nubiraka-editor-aaaaaaaaaaaaaaaa.tmp")));
    testing_support::SetTreeModifiedAgo(dir.Path(), testing_support::LongAgo);

    engine::RemoveLeftoverTemporaries(testing_support::Utf8(dir.Path()));
    EXPECT_EQ(
        FolderEntries(dir.Path()),
        (std::vector<std::string>{".nubiraka-editor-0123456789abcde.tmp",
                                  ".nubiraka-editor-aaaaaaaaaaaaaaaa.tmp", "ヌビラカSA.QXD"}));
    engine::RemoveLeftoverTemporaries(dir.File("missing"));  // nothing to do, no fault
}

// A save named without a folder lies in the current one, on every platform.
TEST(TemporaryNames, RemoveLeftoverTemporariesOfNoFolderIsTheCurrentFolder) {
    TempDir dir;
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    fixture::WriteFileBytes(dir.File(".nubiraka-editor-0123456789abcdef.tmp"), {1});
    fixture::WriteFileBytes(dir.File("ヌビラカSA.QXD"), {2});
    testing_support::SetTreeModifiedAgo(dir.Path(), testing_support::LongAgo);

    engine::RemoveLeftoverTemporaries("");
    std::filesystem::current_path(was);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"ヌビラカSA.QXD"});
}

// Another run may be writing a temporary right now: only one untouched for
// ten minutes is a leftover.
TEST(TemporaryNames, OnlyATemporaryUntouchedForTenMinutesIsRemoved) {
    struct Case {
        std::chrono::minutes age;
        bool removed;
    };
    const Case cases[] = {{std::chrono::minutes{0}, false},
                          {std::chrono::minutes{9}, false},
                          {std::chrono::minutes{11}, true},
                          {std::chrono::minutes{60 * 24 * 400}, true}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string temporary = dir.File(".nubiraka-editor-0123456789abcdef.tmp");
        fixture::WriteFileBytes(temporary, {1});
        testing_support::SetModifiedAgo(PathFromUtf8(temporary), c.age);
        engine::RemoveLeftoverTemporaries(testing_support::Utf8(dir.Path()));
        EXPECT_EQ(FolderEntries(dir.Path()).empty(), c.removed) << c.age.count();
    }
}

TEST(FolderListing, NamesEachEntryWithItsKindAndWhenItLastChanged) {
    TempDir dir;
    fixture::WriteFileBytes(dir.File("ヌビラカSA.QXD"), {1, 2});
    std::filesystem::create_directory(PathFromUtf8(dir.File("2026-12-20 10-01-03.123")));
    testing_support::SetModifiedAgo(PathFromUtf8(dir.File("ヌビラカSA.QXD")),
                                    std::chrono::minutes{30});
    const auto now = std::chrono::system_clock::now();

    std::optional<std::vector<engine::FolderEntry>> entries =
        engine::ListFolder(testing_support::Utf8(dir.Path()));
    ASSERT_TRUE(entries);
    std::sort(entries->begin(), entries->end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].Name, "2026-12-20 10-01-03.123");
    EXPECT_EQ((*entries)[0].Kind, engine::EntryKind::Folder);
    // A folder's time may be left to EntryAt, never wrong.
    const auto folderTime = (*entries)[0].Modified;
    if (folderTime != engine::UnknownTime) {
        EXPECT_LT(std::chrono::abs(now - folderTime), std::chrono::minutes{1});
    }
    const std::optional<engine::FolderEntry> folder =
        engine::EntryAt(dir.File("2026-12-20 10-01-03.123"));
    ASSERT_TRUE(folder);
    EXPECT_LT(std::chrono::abs(now - folder->Modified), std::chrono::minutes{1});
    EXPECT_EQ((*entries)[1].Name, "ヌビラカSA.QXD");
    EXPECT_EQ((*entries)[1].Kind, engine::EntryKind::File);
    EXPECT_LT(std::chrono::abs(now - std::chrono::minutes{30} - (*entries)[1].Modified),
              std::chrono::minutes{1});

    EXPECT_FALSE(engine::ListFolder(dir.File("missing")));
    EXPECT_FALSE(engine::ListFolder(dir.File("ヌビラカSA.QXD")));
    const std::optional<engine::FolderEntry> one = engine::EntryAt(dir.File("ヌビラカSA.QXD"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Name, "ヌビラカSA.QXD");
    EXPECT_EQ(one->Kind, engine::EntryKind::File);
    EXPECT_FALSE(engine::EntryAt(dir.File("missing")));
}

TEST(FolderListing, MakesRemovesAndReadsOnlyWhatItIsAskedFor) {
    TempDir dir;
    const std::string file = dir.File("file.dat");
    const std::string folder = dir.File("folder");
    fixture::WriteFileBytes(file, NewBytes);

    EXPECT_EQ(engine::MakeFolder(folder), engine::MadeFolder::Made);
    EXPECT_EQ(engine::MakeFolder(folder), engine::MadeFolder::Existed);
    EXPECT_EQ(engine::MakeFolder(file), engine::MadeFolder::Failed);
    EXPECT_EQ(engine::MakeFolder(dir.File("missing/folder")), engine::MadeFolder::Failed);

    EXPECT_EQ(engine::ReadSmallFile(file, NewBytes.size()), NewBytes);
    EXPECT_FALSE(engine::ReadSmallFile(file, NewBytes.size() - 1));
    EXPECT_FALSE(engine::ReadSmallFile(folder, 100));
    EXPECT_TRUE(engine::FlushFolder(folder));

    fixture::WriteFileBytes(folder + "/inside.dat", NewBytes);
    EXPECT_FALSE(engine::RemovePlainFile(folder));
    EXPECT_FALSE(engine::RemoveEmptyFolder(folder));  // not empty
    EXPECT_FALSE(engine::RemoveEmptyFolder(file));
    EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(folder + "/inside.dat")));
    EXPECT_TRUE(engine::RemovePlainFile(folder + "/inside.dat"));
    EXPECT_TRUE(engine::RemoveEmptyFolder(folder));
    EXPECT_TRUE(engine::RemovePlainFile(file));
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());
    EXPECT_FALSE(engine::RemovePlainFile(file));
}

// FileHolds says a file holds the bytes only when every one is there, in
// every piece of its reads, and nothing more.
TEST(FileHolds, OnlyTheSameBytesAndNothingMore) {
    TempDir dir;
    std::vector<std::uint8_t> bytes(40000);  // more than two pieces of its reads
    for (std::size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<std::uint8_t>(at * 7 + at / 251);
    const auto changedAt = [&bytes](std::size_t at) {
        std::vector<std::uint8_t> changed = bytes;
        changed[at] ^= 1;
        return changed;
    };
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    const std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        bool holds;
    } cases[] = {
        {"the same bytes", bytes, true},
        {"the first byte differs", changedAt(0), false},
        {"a byte of the second piece differs", changedAt(20000), false},
        {"the last byte differs", changedAt(bytes.size() - 1), false},
        {"a byte more", longer, false},
        {"a byte less", shorter, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File("copy.QXD");
        fixture::WriteFileBytes(file, c.file);
        EXPECT_EQ(engine::FileHolds(file, bytes), c.holds);
    }
    EXPECT_FALSE(engine::FileHolds(dir.File("missing.QXD"), bytes));
    EXPECT_FALSE(engine::FileHolds(testing_support::Utf8(dir.Path()), {}));  // a folder
    fixture::WriteFileBytes(dir.File("empty.QXD"), {});
    EXPECT_TRUE(engine::FileHolds(dir.File("empty.QXD"), {}));
}

// A link to a folder, of every kind the platform has, is reported as a link
// and never made into, listed into or removed.
class FolderLinkTest : public ::testing::TestWithParam<testing_support::FolderLinkKind> {};

TEST_P(FolderLinkTest, IsALinkToEveryCall) {
    TempDir dir, elsewhere;
    const std::string link = dir.File("2026-12-20 10-01-03.123");
    if (const std::string why = GetParam().Make(elsewhere.Path(), PathFromUtf8(link));
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::optional<std::vector<engine::FolderEntry>> entries =
        engine::ListFolder(testing_support::Utf8(dir.Path()));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().Kind, engine::EntryKind::Link);
    EXPECT_EQ(engine::EntryAt(link)->Kind, engine::EntryKind::Link);
    EXPECT_FALSE(engine::ListFolder(link));
    EXPECT_EQ(engine::MakeFolder(link), engine::MadeFolder::Failed);
    EXPECT_FALSE(engine::RemoveEmptyFolder(link));  // what it points to is empty
    EXPECT_FALSE(engine::RemovePlainFile(link));
    EXPECT_EQ(engine::EntryAt(link)->Kind, engine::EntryKind::Link);
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere.Path()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderLinkTest,
                         ::testing::ValuesIn(testing_support::FolderLinkKinds()),
                         testing_support::TestNameOf);

class FileBytesTest : public testing_support::EngineTest {};

TEST_F(FileBytesTest, SelectKeepsTheWholeFileAndExecuteWhatItLeftThere) {
    // Longer than the image: the bytes past it are kept as well.
    fixture::SaveFixture save = fixture::SaveFixture::Standard();
    save.Bytes().resize(engine::SaveImageCapacity + 40000, 0xE5);
    const std::string path = dir.File("long.QXD");
    save.WriteTo(path);
    ASSERT_TRUE(Select(path));
    EXPECT_EQ(engine::State.FileBytes, save.Bytes());

    engine::EditRequest request;
    request.Gold = 999;
    request.GoldTicked = true;
    engine::ApplyEdits(request);
    ASSERT_TRUE(engine::WriteParameterBlocks());
    EXPECT_EQ(engine::State.FileBytes, fixture::ReadFileBytes(path));
    EXPECT_NE(engine::State.FileBytes, save.Bytes());
}

TEST_F(FileBytesTest, AFileOverTheBoundKeepsNone) {
    const std::string path = dir.File("large.QXD");
    fixture::SaveFixture::Standard().WriteTo(path);
    std::filesystem::resize_file(PathFromUtf8(path), engine::MaxSaveFileLength + 1);
    engine::SetSaveFileName(path);
    ASSERT_TRUE(engine::ReadSaveImage());
    EXPECT_TRUE(engine::State.FileBytes.empty());
}

}  // namespace
