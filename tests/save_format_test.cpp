// The fixtures write the save format from their own table; the engine reads
// it from its own. Here, once, the two are held against each other, so that
// a mistyped byte, displacement, length or position in either fails.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/save_engine.h"
#include "fixture/save_format.h"

namespace {

namespace format = fixture::format;
using engine::ParameterBlock;

class SaveFormatTest : public testing::TestWithParam<ParameterBlock> {};

TEST_P(SaveFormatTest, TheEnginesMarkerDisplacementAndLengthAreTheFixtures) {
    const ParameterBlock block = GetParam();
    const format::BlockFormat& expected = format::Of(block);
    const engine::MarkerPattern bytes = engine::BytesOf(engine::WordsOf(block));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              std::vector<std::uint8_t>(expected.Marker.begin(), expected.Marker.end()));
    const engine::Marker& marker = engine::Markers[engine::Index(block)];
    EXPECT_EQ(static_cast<std::size_t>(marker.Displacement), expected.Displacement);
    EXPECT_EQ(static_cast<std::size_t>(engine::BlockLength(block)), expected.Length);
}

std::string BlockName(const testing::TestParamInfo<ParameterBlock>& row) {
    const char* const names[] = {"StatusBlock", "CardTable", "LevelTable", "ExperienceTable",
                                 "NpTable"};
    return names[engine::Index(row.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryBlock, SaveFormatTest, testing::ValuesIn(engine::AllBlocks),
                         BlockName);

TEST(SaveFormat, TheEnginesFieldPositionsAreTheFixtures) {
    EXPECT_EQ(engine::GoldPosition, format::GoldAt);
    EXPECT_EQ(engine::HpFirstPosition, format::HpFirstAt);
    EXPECT_EQ(engine::HpSecondPosition, format::HpSecondAt);
    EXPECT_EQ(engine::CardCount, format::Cards);
    EXPECT_EQ(engine::GeneralCount, format::Generals);
    EXPECT_EQ(static_cast<std::size_t>(engine::SaveImageCapacity), format::ImageBytes);
}

TEST(SaveFormat, AWordIsStoredLowByteFirst) {
    std::uint8_t bytes[2] = {};
    engine::WriteWord16(bytes, 0x1234);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
}

}  // namespace
