#include <gtest/gtest.h>

#include <filesystem>

#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace {

using engine::EditRequest;
using engine::GeneralNumber;
using engine::MessageIcon;
using engine::ParameterBlock;
using engine::State;
using engine::Word16;
using fixture::SaveFixture;
using testing_support::EngineTest;
using testing_support::ExpectOnlyMessage;

TEST(Word16, IsStoredLowByteFirst) {
    struct Case {
        Word16 value;
        std::uint8_t low, high;
    };
    for (const Case c : {Case{65535, 0xFF, 0xFF}, Case{999, 0xE7, 0x03}, Case{50, 0x32, 0x00},
                         Case{256, 0x00, 0x01}, Case{0, 0x00, 0x00}}) {
        std::uint8_t bytes[2] = {0xAA, 0xAA};
        engine::WriteWord16(bytes, c.value);
        EXPECT_EQ(bytes[0], c.low);
        EXPECT_EQ(bytes[1], c.high);
        EXPECT_EQ(engine::ReadWord16(bytes), c.value);
    }
}

std::size_t StandardBlockStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

class ParameterBlocksTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        path = dir.File("ヌビラカSA.QXD");
        original.WriteTo(path);
    }

    std::string path;
    SaveFixture original = SaveFixture::Standard();
};

TEST_F(ParameterBlocksTest, LoadYieldsGoldTheSecondHpWordAndTheSelectedGeneral) {
    for (const GeneralNumber n : {1, 7, 21}) {
        SCOPED_TRACE(n);
        engine::SetSaveFileName(path);
        ASSERT_TRUE(engine::ReadSaveImage());
        engine::LocateBlocks();
        const auto values = engine::LoadParameterBlocks(n);
        ASSERT_TRUE(values);
        EXPECT_EQ(values->Gold, fixture::KnownGold);
        EXPECT_EQ(values->Hp, fixture::KnownHpSecond);
        ASSERT_TRUE(values->General);
        EXPECT_EQ(values->General->Level, fixture::KnownLevel(n));
        EXPECT_EQ(values->General->Experience, fixture::KnownExperience(n));
        EXPECT_EQ(values->General->TotalNp, fixture::KnownTotalNp(n));
    }
    const auto none = engine::LoadParameterBlocks(engine::AllGenerals);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->General);
}

TEST_F(ParameterBlocksTest, GeneralValuesReadsOnlyGeneralsOneToTwentyOne) {
    ASSERT_TRUE(Select(path));
    for (const GeneralNumber n : {-1, 0, 22, 30})
        EXPECT_FALSE(engine::GeneralValues(n)) << n;
    EXPECT_EQ(engine::GeneralValues(21)->TotalNp, fixture::KnownTotalNp(21));
}

TEST_F(ParameterBlocksTest, LoadThatCannotOpenTheFileReportsItAndClearsLocated) {
    engine::SetSaveFileName(path);
    ASSERT_TRUE(engine::ReadSaveImage());
    engine::LocateBlocks();
    std::filesystem::remove(engine::PathFromUtf8(path));
    EXPECT_FALSE(engine::LoadParameterBlocks(3));
    ExpectOnlyMessage(recorder,
                      "ファイルのオープンに失敗しました。\n"
                      "ファイルまたはフォルダーが見つかりません。",
                      MessageIcon::Error);
    EXPECT_FALSE(State.Located);
}

// A game that rewrites its save while Select runs: the blocks are read from
// the bytes they were located in, never from the file caught half written,
// so no other save's blocks left in the buffers are written at Execute.
TEST_F(ParameterBlocksTest, LoadTakesTheBlocksFromTheBytesTheyWereLocatedIn) {
    SaveFixture earlier = original;
    earlier.PutWord(StandardBlockStart(ParameterBlock::StatusBlock) + 64, 11)
        .PutWord(StandardBlockStart(ParameterBlock::StatusBlock) + 66, 22);
    const std::string earlierPath = dir.File("ヌビラカSB.QXD");
    earlier.WriteTo(earlierPath);
    ASSERT_TRUE(Select(earlierPath));

    engine::SetSaveFileName(path);
    ASSERT_TRUE(engine::ReadSaveImage());
    engine::LocateBlocks();
    fixture::WriteFileBytes(path, {});  // cut, to be written again
    const auto values = engine::LoadParameterBlocks(0);
    original.WriteTo(path);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Hp, fixture::KnownHpSecond);

    engine::EditRequest request;
    request.Gold = 1234;
    request.GoldTicked = true;
    engine::ApplyEdits(request);
    ASSERT_TRUE(engine::WriteParameterBlocks());
    SaveFixture expected = original;
    expected.PutWord(StandardBlockStart(ParameterBlock::StatusBlock), 1234);
    EXPECT_EQ(fixture::ReadFileBytes(path), expected.Bytes());
}

// The file as it should be after a request: the ticked fields at their places, nothing else.
std::vector<std::uint8_t> Expected(const SaveFixture& original, const EditRequest& request) {
    SaveFixture file = original;
    const std::size_t status = StandardBlockStart(ParameterBlock::StatusBlock);
    if (request.GoldTicked) file.PutWord(status + 0, request.Gold);
    if (request.HpTicked) file.PutWord(status + 64, request.Hp).PutWord(status + 66, request.Hp);
    if (request.CardsTicked) {
        for (std::size_t g = 0; g < 18; ++g) {
            for (std::size_t j = 0; j < 20; ++j) {
                file.PutWord(StandardBlockStart(ParameterBlock::CardTable) + 40 * g + 2 * j,
                             request.Cards);
            }
        }
    }
    for (GeneralNumber n = 1; n <= 21; ++n) {
        if (request.General != 0 && request.General != n) continue;
        const std::size_t entry = 2 * static_cast<std::size_t>(n - 1);
        if (request.LevelTicked) {
            file.PutWord(StandardBlockStart(ParameterBlock::LevelTable) + entry, request.Level);
        }
        if (request.ExperienceTicked) {
            file.PutWord(StandardBlockStart(ParameterBlock::ExperienceTable) + entry,
                         request.Experience);
        }
        if (request.TotalNpTicked) {
            file.PutWord(StandardBlockStart(ParameterBlock::NpTable) + entry, request.TotalNp);
        }
    }
    return file.Bytes();
}

EditRequest Request(GeneralNumber general, bool gold, bool hp, bool cards, bool level,
                    bool experience, bool totalNp) {
    EditRequest request;
    request.Gold = 65535;
    request.Hp = 999;
    request.Cards = 50;
    request.General = general;
    request.Level = 99;
    request.Experience = 65535;
    request.TotalNp = 12345;
    request.GoldTicked = gold;
    request.HpTicked = hp;
    request.CardsTicked = cards;
    request.LevelTicked = level;
    request.ExperienceTicked = experience;
    request.TotalNpTicked = totalNp;
    return request;
}

TEST_F(ParameterBlocksTest, WriteChangesExactlyTheTickedFieldsAndNoOtherByte) {
    const EditRequest cases[] = {
        Request(0, false, false, false, false, false, false),  // all five rewritten as they were
        Request(0, true, true, true, false, true, false),      // the start-up ticks, all generals
        Request(7, true, true, true, false, true, false),      // the same for general 7 alone
        Request(21, false, false, false, true, false, true),
        Request(1, true, true, true, true, true, true),
        Request(0, false, false, false, false, true, false),
    };
    for (const EditRequest& request : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "general " << request.General << " ticks " << request.GoldTicked
                     << request.HpTicked << request.CardsTicked << request.LevelTicked
                     << request.ExperienceTicked << request.TotalNpTicked);
        original.WriteTo(path);
        ASSERT_TRUE(Select(path));
        engine::ApplyEdits(request);
        ASSERT_TRUE(engine::WriteParameterBlocks());
        EXPECT_EQ(fixture::ReadFileBytes(path), Expected(original, request));
        EXPECT_TRUE(recorder.Messages().empty());
    }
}

TEST_F(ParameterBlocksTest, BlocksFarApartAreWrittenEachInPlace) {
    // Spread over 200,000 bytes, with the order of the table reversed.
    const std::size_t markerAt[engine::BlockCount] = {200001, 150000, 100003, 50000, 7};
    SaveFixture spread(200500);
    for (std::size_t block = 0; block < engine::BlockCount; ++block) {
        spread.PutBlock(engine::AllBlocks[block], markerAt[block]);
    }
    spread.WriteTo(path);
    ASSERT_TRUE(Select(path));
    engine::ApplyEdits(Request(0, true, true, true, true, true, true));
    ASSERT_TRUE(engine::WriteParameterBlocks());

    SaveFixture expected = spread;
    const std::size_t status = SaveFixture::BlockStart(ParameterBlock::StatusBlock, markerAt[0]);
    expected.PutWord(status, 65535).PutWord(status + 64, 999).PutWord(status + 66, 999);
    for (std::size_t card = 0; card < 360; ++card) {
        expected.PutWord(SaveFixture::BlockStart(ParameterBlock::CardTable, markerAt[1]) + 2 * card,
                         50);
    }
    const Word16 perGeneral[] = {99, 65535, 12345};
    for (std::size_t table = 0; table < 3; ++table) {
        for (std::size_t entry = 0; entry < 21; ++entry) {
            expected.PutWord(
                SaveFixture::BlockStart(engine::AllBlocks[2 + table], markerAt[2 + table]) +
                    2 * entry,
                perGeneral[table]);
        }
    }
    EXPECT_EQ(fixture::ReadFileBytes(path), expected.Bytes());
}

TEST_F(ParameterBlocksTest, TheRecommendedValuesHaveTheirKnownBytes) {
    ASSERT_TRUE(Select(path));
    engine::ApplyEdits(Request(0, true, true, true, false, true, false));
    ASSERT_TRUE(engine::WriteParameterBlocks());
    const std::vector<std::uint8_t> bytes = fixture::ReadFileBytes(path);
    const std::size_t status = StandardBlockStart(ParameterBlock::StatusBlock);
    const std::size_t cards = StandardBlockStart(ParameterBlock::CardTable);
    const std::size_t experience = StandardBlockStart(ParameterBlock::ExperienceTable);
    const std::vector<std::uint8_t> ffff = {0xFF, 0xFF}, hp = {0xE7, 0x03}, card = {0x32, 0x00};
    auto at = [&bytes](std::size_t p) { return std::vector<std::uint8_t>{bytes[p], bytes[p + 1]}; };
    EXPECT_EQ(at(status), ffff);
    EXPECT_EQ(at(status + 64), hp);
    EXPECT_EQ(at(status + 66), hp);
    EXPECT_EQ(at(cards + 718), card);
    EXPECT_EQ(at(experience + 40), ffff);
}

TEST_F(ParameterBlocksTest, DifferingHpWordsShowTheSecondAndBecomeEqualWhenWritten) {
    original.PutWord(StandardBlockStart(ParameterBlock::StatusBlock) + 64, 11)
        .PutWord(StandardBlockStart(ParameterBlock::StatusBlock) + 66, 22);
    original.WriteTo(path);
    engine::SetSaveFileName(path);
    ASSERT_TRUE(engine::ReadSaveImage());
    engine::LocateBlocks();
    EXPECT_EQ(engine::LoadParameterBlocks(0)->Hp, 22);
    engine::ApplyEdits(Request(0, false, true, false, false, false, false));
    ASSERT_TRUE(engine::WriteParameterBlocks());
    EXPECT_EQ(fixture::ReadFileBytes(path),
              Expected(original, Request(0, false, true, false, false, false, false)));
}

// A write that did not happen leaves no edit behind for the next one to write unlisted.
TEST_F(ParameterBlocksTest, AWriteThatCannotOpenDiscardsItsEdits) {
    ASSERT_TRUE(Select(path));
    engine::ApplyEdits(Request(0, true, false, false, false, false, false));
    const std::string moved = dir.File("moved.QXD");
    std::filesystem::rename(engine::PathFromUtf8(path), engine::PathFromUtf8(moved));

    EXPECT_FALSE(engine::WriteParameterBlocks());
    ExpectOnlyMessage(recorder,
                      "ファイルのオープンに失敗しました。\n"
                      "ファイルまたはフォルダーが見つかりません。",
                      MessageIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(engine::PathFromUtf8(path)));

    std::filesystem::rename(engine::PathFromUtf8(moved), engine::PathFromUtf8(path));
    engine::ApplyEdits(Request(0, false, true, false, false, false, false));
    ASSERT_TRUE(engine::WriteParameterBlocks());
    EXPECT_EQ(fixture::ReadFileBytes(path),
              Expected(original, Request(0, false, true, false, false, false, false)));
}

TEST_F(ParameterBlocksTest, ASecondExecuteAfterTheReloadWritesAgain) {
    ASSERT_TRUE(Select(path));
    engine::ApplyEdits(Request(0, true, false, false, false, false, false));
    ASSERT_TRUE(engine::WriteParameterBlocks());
    ASSERT_TRUE(engine::ReadSaveImage());
    engine::ApplyEdits(Request(4, false, false, false, true, false, false));
    ASSERT_TRUE(engine::WriteParameterBlocks());
    EXPECT_EQ(fixture::ReadFileBytes(path),
              Expected(original, Request(4, true, false, false, true, false, false)));
    EXPECT_TRUE(recorder.Messages().empty());
}

// The game may save while the editor is open: older blocks must not overwrite that.
TEST_F(ParameterBlocksTest, AFileChangedSinceSelectIsNotWritten) {
    const std::size_t status = StandardBlockStart(ParameterBlock::StatusBlock);
    struct Change {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    const Change changes[] = {
        {"a byte outside the blocks", [](auto& bytes) { bytes[3] ^= 0x01; }},
        {"a byte inside a block", [status](auto& bytes) { bytes[status + 10] ^= 0x80; }},
        {"the last byte", [](auto& bytes) { bytes.back() ^= 0x01; }},
        {"a longer file", [](auto& bytes) { bytes.push_back(0); }},
        {"a shorter file", [](auto& bytes) { bytes.pop_back(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        original.WriteTo(path);
        ASSERT_TRUE(Select(path));
        std::vector<std::uint8_t> newer = original.Bytes();
        change.apply(newer);
        fixture::WriteFileBytes(path, newer);

        engine::ApplyEdits(Request(0, true, true, true, true, true, true));
        EXPECT_FALSE(engine::WriteParameterBlocks());
        ExpectOnlyMessage(recorder, engine::messages::ChangedSinceSelect, MessageIcon::Exclamation);
        EXPECT_FALSE(State.Located);
        EXPECT_EQ(fixture::ReadFileBytes(path), newer);
        recorder.Clear();
    }
}

}  // namespace
