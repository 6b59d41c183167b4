#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace {

using engine::MessageIcon;
using engine::ParameterBlock;
using engine::State;
using fixture::SaveFixture;
using testing_support::EngineTest;
using testing_support::ExpectOnlyMessage;

class SaveImageTest : public EngineTest {};

TEST_F(SaveImageTest, TheImageHoldsTheFileBytesUnchanged) {
    std::vector<std::uint8_t> bytes = {'\r', '\n', 0x1A, 0x00, '\n', 0xFF, 0x00, '\r', 0x81, 0x40};
    const std::string path = dir.File("ヌビラカS1.QXD");
    fixture::WriteFileBytes(path, bytes);
    engine::SetSaveFileName(path);

    ASSERT_TRUE(engine::ReadSaveImage());
    EXPECT_EQ(State.ImageSize, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(State.SaveImage, bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(fixture::ReadFileBytes(path), bytes);
}

TEST_F(SaveImageTest, AFileThatCannotBeOpenedChangesNothingAndIsNeverCreated) {
    const std::string located = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(located);
    ASSERT_TRUE(Select(located));
    const auto offsets = State.BlockOffset;
    std::filesystem::create_directory(engine::PathFromUtf8(dir.File("folder.QXD")));

    const std::string missing =
        "ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。";
    struct Case {
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {dir.File("missing.QXD"), missing},
#ifdef _WIN32
        {dir.File("folder.QXD"),
         "ファイルのオープンに失敗しました。\nアクセスする権限がありません。"},
#else
        {dir.File("folder.QXD"),
         "ファイルのオープンに失敗しました。\n同じ名前のフォルダーがあります。"},
#endif
        {std::string(), missing},
        {dir.File("no/such/folder/ヌビラカSA.QXD"), missing},
    };
    for (const auto& [path, said] : cases) {
        SCOPED_TRACE(path);
        recorder.Clear();
        engine::SetSaveFileName(path);
        EXPECT_FALSE(engine::ReadSaveImage());
        ExpectOnlyMessage(recorder, said, MessageIcon::Error);
        EXPECT_EQ(State.ImageSize, static_cast<std::int32_t>(SaveFixture::StandardSize));
        EXPECT_EQ(State.BlockOffset, offsets);
        EXPECT_FALSE(State.Located);
    }
    EXPECT_FALSE(std::filesystem::exists(engine::PathFromUtf8(dir.File("missing.QXD"))));
}

// Blocks located in one file must never be written into another.
TEST_F(SaveImageTest, AFailedSelectAfterALocatedOneWritesNothingAnywhere) {
    const std::string located = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(located);
    ASSERT_TRUE(Select(located));
    const std::string other = dir.File("ヌビラカSB.QXD");
    const std::vector<std::uint8_t> otherBytes =
        SaveFixture(1500, fixture::Filler::Distinct, 7).Bytes();
    fixture::WriteFileBytes(other, otherBytes);
    std::filesystem::permissions(engine::PathFromUtf8(other),
                                 std::filesystem::perms::none);  // may still open as root

    engine::SetSaveFileName(other);
    engine::ReadSaveImage();
    EXPECT_FALSE(State.Located);
    recorder.Clear();
    EXPECT_FALSE(engine::WriteParameterBlocks());

    std::filesystem::permissions(engine::PathFromUtf8(other), std::filesystem::perms::owner_all);
    EXPECT_EQ(fixture::ReadFileBytes(other), otherBytes);
    EXPECT_EQ(fixture::ReadFileBytes(located), SaveFixture::Standard().Bytes());
}

// A read that stopped short holds part of the file: its blocks are not
// located, so no backup is written from it and no Execute follows.
TEST_F(SaveImageTest, AFileNotReadWholeIsNotLocated) {
    const std::string path = dir.File("ヌビラカSA.QXD");
    SaveFixture::Standard().WriteTo(path);
    engine::SetSaveFileName(path);
    ASSERT_TRUE(engine::ReadSaveImage());
    // As a read error past the last block would leave it.
    State.FileBytes.resize(SaveFixture::StandardSize - 1);

    engine::LocateBlocks();
    EXPECT_FALSE(State.Located);
}

class LongFileTest : public EngineTest {
protected:
    static constexpr std::size_t Capacity = engine::SaveImageCapacity;
    static constexpr std::size_t LongSize = 300000;
};

TEST_F(LongFileTest, OnlyTheFirstImageFullIsReadAndSearched) {
    SaveFixture file(LongSize);
    for (std::size_t block = 0; block < engine::BlockCount; ++block) {
        file.PutBlock(engine::AllBlocks[block], SaveFixture::StandardMarkerAt[block]);
    }
    file.PutMarker(ParameterBlock::StatusBlock, Capacity + 100);  // never seen: lies past the image
    const std::string path = dir.File("ヌビラカSA.QXD");
    file.WriteTo(path);

    ASSERT_TRUE(Select(path));
    EXPECT_EQ(State.ImageSize, static_cast<std::int32_t>(Capacity));
    EXPECT_EQ(std::memcmp(State.SaveImage, file.Bytes().data(), Capacity), 0);

    engine::EditRequest request;
    request.Gold = 4321;
    request.GoldTicked = true;
    engine::ApplyEdits(request);
    ASSERT_TRUE(engine::WriteParameterBlocks());

    std::vector<std::uint8_t> expected = file.Bytes();
    const std::size_t gold =
        SaveFixture::BlockStart(ParameterBlock::StatusBlock, SaveFixture::StandardMarkerAt[0]);
    expected[gold] = 4321 & 0xFF;
    expected[gold + 1] = 4321 >> 8;
    EXPECT_EQ(fixture::ReadFileBytes(path), expected);
}

TEST_F(LongFileTest, MarkersAtTheImageEdgeFollowTheLastPositionRule) {
    struct EdgeCase {
        std::size_t markerAt;
        bool found;
    };
    // Only the card marker is present, so its offset alone tells whether it was found.
    for (const EdgeCase c : {EdgeCase{Capacity - 9, true}, EdgeCase{Capacity - 8, false},
                             EdgeCase{Capacity - 4, false}}) {
        SCOPED_TRACE(c.markerAt);
        SaveFixture file(LongSize);
        file.PutMarker(ParameterBlock::CardTable, c.markerAt);
        const std::string path = dir.File("edge.QXD");
        file.WriteTo(path);
        engine::SetSaveFileName(path);
        ASSERT_TRUE(engine::ReadSaveImage());
        engine::LocateBlocks();
        EXPECT_EQ(State.BlockOffset[1] != 0, c.found);
        EXPECT_FALSE(State.Located);
    }
}

TEST_F(LongFileTest, ABlockThatCrossesTheImageEndIsNotLocated) {
    SaveFixture file(LongSize);
    for (std::size_t block = 0; block < 4; ++block) {
        file.PutBlock(engine::AllBlocks[block], SaveFixture::StandardMarkerAt[block]);
    }
    file.PutBlock(ParameterBlock::NpTable, Capacity - 40);  // its block ends past the image
    const std::string path = dir.File("ヌビラカSA.QXD");
    file.WriteTo(path);

    EXPECT_FALSE(Select(path));
    EXPECT_NE(State.BlockOffset[4], 0);
    EXPECT_FALSE(State.Located);
    EXPECT_FALSE(engine::WriteParameterBlocks());
    EXPECT_EQ(fixture::ReadFileBytes(path), file.Bytes());
}

}  // namespace
