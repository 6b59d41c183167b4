#include <gtest/gtest.h>

#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace {

using engine::AllBlocks;
using engine::ParameterBlock;
using engine::State;
using fixture::SaveFixture;
using testing_support::EngineTest;

class MarkerSearchTest : public EngineTest {
protected:
    void ReadImage(const SaveFixture& file) {
        const std::string path = dir.File("ヌビラカSA.QXD");
        file.WriteTo(path);
        engine::SetSaveFileName(path);
        // An empty file is a save being written, never searched.
        ASSERT_EQ(engine::ReadSaveImage(), !file.Bytes().empty());
    }
    std::int32_t Find(ParameterBlock block) {
        const auto& marker = engine::Markers[engine::Index(block)];
        return engine::FindMarker(marker.Words.FirstWord, marker.Words.SecondWord,
                                  marker.Displacement);
    }
    static std::int32_t Displacement(ParameterBlock block) {
        return engine::Markers[engine::Index(block)].Displacement;
    }
};

struct PositionCase {
    std::size_t fileSize;
    std::size_t markerAt;
    bool found;
};

TEST_F(MarkerSearchTest, EveryMarkerIsFoundAtEveryPositionUpToTheLastOneTried) {
    const PositionCase cases[] = {
        {0, 0, false},   {8, 0, false},   {9, 0, true},     {100, 0, true},
        {100, 37, true}, {100, 91, true}, {100, 92, false}, {100, 93, false},
    };
    for (ParameterBlock block : AllBlocks) {
        for (const PositionCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << "block " << engine::Index(block) << ", size "
                                              << c.fileSize << ", marker at " << c.markerAt);
            ReadImage(SaveFixture(c.fileSize).PutMarker(block, c.markerAt));
            if (c.fileSize == 0) continue;
            State.Located = true;
            const std::int32_t expected =
                c.found ? static_cast<std::int32_t>(c.markerAt) + Displacement(block) : 0;
            EXPECT_EQ(Find(block), expected);
            EXPECT_EQ(State.Located, c.found);
        }
    }
}

TEST_F(MarkerSearchTest, AHitNeverSetsLocatedAndTheLowestOfTwoOccurrencesWins) {
    ReadImage(SaveFixture(200)
                  .PutMarker(ParameterBlock::CardTable, 120)
                  .PutMarker(ParameterBlock::CardTable, 33));
    State.Located = false;
    EXPECT_EQ(Find(ParameterBlock::CardTable), 33 + 16);
    EXPECT_FALSE(State.Located);
}

TEST_F(MarkerSearchTest, MarkersSharingTheirFirstWordAreToldApartByTheSecond) {
    ReadImage(SaveFixture(300)
                  .PutMarker(ParameterBlock::NpTable, 11)
                  .PutMarker(ParameterBlock::ExperienceTable, 61)
                  .PutMarker(ParameterBlock::LevelTable, 111));
    EXPECT_EQ(Find(ParameterBlock::NpTable), 11 + 26);
    EXPECT_EQ(Find(ParameterBlock::ExperienceTable), 61 + 26);
    EXPECT_EQ(Find(ParameterBlock::LevelTable), 111 + 26);
}

TEST_F(MarkerSearchTest, LocateBlocksFindsAllFiveOfTheStandardFile) {
    ReadImage(SaveFixture::Standard());
    engine::LocateBlocks();
    EXPECT_TRUE(State.Located);
    for (std::size_t block = 0; block < engine::BlockCount; ++block) {
        EXPECT_EQ(State.BlockOffset[block],
                  static_cast<std::int32_t>(SaveFixture::BlockStart(
                      AllBlocks[block], SaveFixture::StandardMarkerAt[block])));
    }
}

TEST_F(MarkerSearchTest, BlocksMayLieInAnyOrder) {
    SaveFixture file(1400);
    std::size_t at = 10;
    for (std::size_t block = engine::BlockCount; block-- > 0;) {
        file.PutBlock(AllBlocks[block], at);
        at = SaveFixture::BlockStart(AllBlocks[block], at) +
             static_cast<std::size_t>(engine::Markers[block].BlockLength) + 3;
    }
    ReadImage(file);
    engine::LocateBlocks();
    EXPECT_TRUE(State.Located);
}

TEST_F(MarkerSearchTest, AMissingMarkerLeavesItsOffsetZeroButEveryOtherIsStillSearched) {
    SaveFixture file = SaveFixture::Standard();
    file.PutBytes(SaveFixture::StandardMarkerAt[3], std::vector<std::uint8_t>(8, 0xEE));
    ReadImage(file);
    engine::LocateBlocks();
    EXPECT_FALSE(State.Located);
    EXPECT_NE(State.BlockOffset[0], 0);
    EXPECT_NE(State.BlockOffset[1], 0);
    EXPECT_NE(State.BlockOffset[2], 0);
    EXPECT_EQ(State.BlockOffset[3], 0);
    EXPECT_EQ(State.BlockOffset[4],
              static_cast<std::int32_t>(SaveFixture::BlockStart(ParameterBlock::NpTable,
                                                                SaveFixture::StandardMarkerAt[4])));
}

TEST_F(MarkerSearchTest, AFileOfEightBytesOrLessLocatesNothing) {
    ReadImage(SaveFixture(8).PutMarker(ParameterBlock::StatusBlock, 0));
    engine::LocateBlocks();
    EXPECT_FALSE(State.Located);
    EXPECT_EQ(State.BlockOffset, (std::array<std::int32_t, engine::BlockCount>{}));
}

// A block must end inside the file, or it would be written with bytes never read from it.
TEST_F(MarkerSearchTest, ABlockThatRunsPastTheFileEndIsNotLocated) {
    const std::size_t npStart =
        SaveFixture::BlockStart(ParameterBlock::NpTable, SaveFixture::StandardMarkerAt[4]);
    for (const std::size_t size : {npStart + 41, npStart + 42}) {
        SCOPED_TRACE(size);
        SaveFixture file = SaveFixture::Standard();
        file.Bytes().resize(size);
        ReadImage(file);
        engine::LocateBlocks();
        EXPECT_EQ(State.Located, size == npStart + 42);
    }
}

TEST(ReferenceMarkerSearch, StandardFileHoldsEachMarkerFirstWhereItWasPut) {
    const SaveFixture file = SaveFixture::Standard();
    for (std::size_t block = 0; block < engine::BlockCount; ++block) {
        EXPECT_EQ(engine::PlainMarkerPosition(file.Bytes().data(),
                                              static_cast<std::int32_t>(file.Bytes().size()),
                                              engine::WordsOf(AllBlocks[block])),
                  static_cast<std::int32_t>(SaveFixture::StandardMarkerAt[block]));
    }
}

}  // namespace
