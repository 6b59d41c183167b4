// The window's commands as both windows run them, on a form without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>

#include "editor/form_commands.h"
#include "editor/form_layout.h"
#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/counting_allocator.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "fixture/scripted_form.h"
#include "tests/confirmation_texts.h"
#include "tests/engine_test_support.h"

namespace {

using editor::NumberField;
using editor::TickBox;
using engine::MessageIcon;
using engine::ParameterBlock;
using fixture::SaveFixture;
namespace format = fixture::format;
using testing_support::MessageRecorder;
using testing_support::TempDir;

std::size_t StandardStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

using fixture::CountingAllocator;

// A form whose selector is read at the moment Select reads the blocks: a
// test can make the file vanish between the image read and the block read.
class FormWithHook : public fixture::ScriptedForm {
public:
    std::string FieldText(NumberField field) override {
        if (field == NumberField::CSpinEdit4 && onSelectorRead) onSelectorRead();
        return ScriptedForm::FieldText(field);
    }
    std::function<void()> onSelectorRead;
};

class FormCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetEngineState();
        CountingAllocator::Install();
        ASSERT_TRUE(form.Commands().Construct(std::nullopt));
        save = dir.File("ヌビラカSA.QXD");
        backup = dir.File("ヌビラカSA.BAK");
    }
    void TearDown() override {
        form.Commands().CloseApp();
        engine::InstallDefaultWorkAreaAllocator();
        testing_support::ResetEngineState();
    }

    std::vector<std::string> Fields() {
        std::vector<std::string> texts;
        for (int i = 0; i < editor::NumberFieldCount; ++i) {
            texts.push_back(form.FieldText(static_cast<NumberField>(i)));
        }
        return texts;
    }
    void ExpectMessages(const std::vector<std::pair<std::string, MessageIcon>>& expected) {
        ASSERT_EQ(recorder.Messages().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(recorder.Messages()[i].Title, "ヌビラカ Editor");
            EXPECT_EQ(recorder.Messages()[i].Text, expected[i].first);
            EXPECT_EQ(recorder.Messages()[i].Icon, expected[i].second);
        }
    }
    static bool Exists(const std::string& path) {
        return std::filesystem::exists(engine::PathFromUtf8(path));
    }

    TempDir dir;
    MessageRecorder recorder;
    FormWithHook form;
    std::string save, backup;
};

TEST_F(FormCommandsTest, SelectShowsTheValuesSetsTheCaptionAndMakesTheBackup) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    ExpectMessages({});
    EXPECT_EQ(form.LastDialog().FileName, "");
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_EQ(Fields(), (std::vector<std::string>{"1234", "345", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());

    // The selector shows a general from the buffers; 0 and numbers still being typed show nothing.
    form.Type(NumberField::CSpinEdit4, "7");
    EXPECT_EQ(Fields()[4], "7");
    EXPECT_EQ(Fields()[5], "707");
    form.Type(NumberField::CSpinEdit4, "0");
    form.Type(NumberField::CSpinEdit4, "30");
    EXPECT_EQ(Fields(), (std::vector<std::string>{"1234", "345", "0", "30", "7", "707", "1007"}));
    // Emptied while a file is located: 0 at once.
    form.Type(NumberField::CSpinEdit4, "");
    EXPECT_EQ(Fields()[3], "0");

    // The next Select starts with the file's name; cancelling it changes nothing.
    form.Commands().Button1Click();
    EXPECT_EQ(form.DialogCount(), 2);
    EXPECT_EQ(form.LastDialog().FileName, save);
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSA.QXD");
}

TEST_F(FormCommandsTest, TheDialogStartsInTheGameFolder) {
    fixture::ScriptedForm other;
    testing_support::ResetEngineState();
    ASSERT_TRUE(other.Commands().Construct(std::string("/games/ヌビラカ")));
    other.Commands().Button1Click();
    EXPECT_EQ(other.DialogCount(), 1);
    EXPECT_EQ(other.LastDialog().InitialDir, std::optional<std::string>("/games/ヌビラカ"));
    other.Commands().CloseApp();
}

TEST_F(FormCommandsTest, SelectWithAGeneralChosenShowsThatGeneral) {
    form.Type(NumberField::CSpinEdit4, "5");  // nothing located: no field changes
    EXPECT_EQ(Fields(), (std::vector<std::string>{"0", "0", "0", "5", "0", "0", "0"}));
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    EXPECT_EQ(Fields(), (std::vector<std::string>{"1234", "345", "0", "5", "5", "507", "1005"}));
}

TEST_F(FormCommandsTest, RecommendThenExecuteWritesTheTickedValuesTwiceInARow) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    form.Commands().Button2Click();
    EXPECT_EQ(Fields(), (std::vector<std::string>{"65535", "999", "50", "0", "0", "65535", "0"}));
    form.Commands().Button3Click();
    ExpectMessages(
        {{testing_support::StandardAfterRecommend(engine::AllGenerals), MessageIcon::Question},
         {engine::messages::EditDone, MessageIcon::Information}});
    EXPECT_EQ(recorder.Messages()[0].Buttons, engine::MessageButtons::OkCancel);

    SaveFixture expected = SaveFixture::Standard();
    auto put = [&expected](ParameterBlock block, std::size_t at, engine::Word16 value) {
        expected.PutWord(StandardStart(block) + at, value);
    };
    put(ParameterBlock::StatusBlock, format::GoldAt, 65535);
    put(ParameterBlock::StatusBlock, format::HpFirstAt, 999);
    put(ParameterBlock::StatusBlock, format::HpSecondAt, 999);
    for (std::size_t card = 0; card < format::Cards; ++card) {
        put(ParameterBlock::CardTable, format::CardAt(card), 50);
    }
    for (int n = 1; n <= format::Generals; ++n) {
        put(ParameterBlock::ExperienceTable, format::GeneralAt(n), 65535);
    }
    EXPECT_EQ(fixture::ReadFileBytes(save), expected.Bytes());
    EXPECT_EQ(Fields(), (std::vector<std::string>{"65535", "999", "50", "0", "0", "65535", "0"}));

    // A second Execute right after the first: the file is what this editor left there.
    recorder.Clear();
    form.SetFieldText(NumberField::CSpinEdit1, "77");
    form.Commands().Button3Click();
    // What the file holds now is what the first Execute left there.
    ExpectMessages({{"パラメータを改造しても宜しいですか？\n\n"
                     "資金（GOLD）：65535 → 77\n"
                     "心臓（HP）：999 → 999\n"
                     "カード（360件すべて）：50 → 50\n"
                     "経験値（武将21人すべて）：65535 → 65535",
                     MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information}});
    put(ParameterBlock::StatusBlock, format::GoldAt, 77);
    EXPECT_EQ(fixture::ReadFileBytes(save), expected.Bytes());
}

TEST_F(FormCommandsTest, FieldsAreClampedBeforeACommandReadsThem) {
    // Any run of digits above the range, however long, is the maximum.
    for (const std::string& typed :
         {std::string("70000"), std::string("99999999999"), std::string(300, '9')}) {
        SCOPED_TRACE(typed.size());
        SaveFixture::Standard().WriteTo(save);
        form.Select(save);
        form.Type(NumberField::CSpinEdit1, typed);
        form.Type(NumberField::CSpinEdit4, typed);
        form.Commands().Button3Click();
        EXPECT_EQ(Fields()[0], "65535");
        EXPECT_EQ(Fields()[3], "21");
        const std::vector<std::uint8_t> after = fixture::ReadFileBytes(save);
        EXPECT_EQ(
            fixture::WordAt(after, StandardStart(ParameterBlock::StatusBlock) + format::GoldAt),
            65535);
    }
}

struct TickCase {
    const char* name;
    bool level, experience, totalNp;
    engine::GeneralNumber general;
};

// Each row shows as its name.
void PrintTo(const TickCase& row, std::ostream* out) {
    *out << row.name;
}

class ExecutePerGeneralTest : public FormCommandsTest,
                              public ::testing::WithParamInterface<TickCase> {};

// Level, experience and total NP each typed with a value of its own, so that
// a tick or a field taken for another shows in the file.
TEST_P(ExecutePerGeneralTest, WritesEachTickedTableForTheChosenGenerals) {
    const TickCase& c = GetParam();
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    const std::pair<TickBox, bool> ticks[] = {
        {TickBox::CheckBox1, false},        {TickBox::CheckBox2, false},
        {TickBox::CheckBox3, false},        {TickBox::CheckBox4, c.level},
        {TickBox::CheckBox5, c.experience}, {TickBox::CheckBox6, c.totalNp}};
    for (const auto& [box, ticked] : ticks)
        form.SetTick(box, ticked);
    form.Type(NumberField::CSpinEdit4, std::to_string(c.general));
    form.Type(NumberField::CSpinEdit5, "11");
    form.Type(NumberField::CSpinEdit6, "2222");
    form.Type(NumberField::CSpinEdit7, "333");
    form.Commands().Button3Click();

    SaveFixture expected = SaveFixture::Standard();
    for (int n = 1; n <= format::Generals; ++n) {
        if (c.general != engine::AllGenerals && n != c.general) continue;
        const std::size_t entry = format::GeneralAt(n);
        if (c.level) expected.PutWord(StandardStart(ParameterBlock::LevelTable) + entry, 11);
        if (c.experience) {
            expected.PutWord(StandardStart(ParameterBlock::ExperienceTable) + entry, 2222);
        }
        if (c.totalNp) expected.PutWord(StandardStart(ParameterBlock::NpTable) + entry, 333);
    }
    EXPECT_EQ(fixture::ReadFileBytes(save), expected.Bytes());
    EXPECT_EQ(Fields(), (std::vector<std::string>{"1234", "345", "0", std::to_string(c.general),
                                                  "11", "2222", "333"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, ExecutePerGeneralTest,
    ::testing::Values(TickCase{"LevelForOneGeneral", true, false, false, 9},
                      TickCase{"LevelForAll", true, false, false, engine::AllGenerals},
                      TickCase{"TotalNpForOneGeneral", false, false, true, 9},
                      TickCase{"TotalNpForAll", false, false, true, engine::AllGenerals},
                      TickCase{"LevelAndTotalNpForTheFirstGeneral", true, false, true, 1},
                      TickCase{"AllThreeForTheLastGeneral", true, true, true, 21},
                      TickCase{"AllThreeForAll", true, true, true, engine::AllGenerals}),
    [](const ::testing::TestParamInfo<TickCase>& row) { return std::string(row.param.name); });

TEST_F(FormCommandsTest, ASelectorTypedPast21IsReadAs21BySelect) {
    SaveFixture::Standard().WriteTo(save);
    form.Type(NumberField::CSpinEdit4, "30");  // still in the field, never left
    form.Select(save);
    EXPECT_EQ(Fields(), (std::vector<std::string>{"1234", "345", "0", "21", "21", "2107", "1021"}));
}

// What the confirmation lists: every ticked value, what the file holds now
// and what will be written, and how many entries a write to all of them sets.
TEST_F(FormCommandsTest, TheConfirmationListsEveryValueThatWillBeWritten) {
    // The standard file, but with both HP words alike, every card 7 and every
    // general's total NP 40.
    SaveFixture alike = SaveFixture::Standard();
    alike.PutWord(StandardStart(ParameterBlock::StatusBlock) + format::HpFirstAt, 345);
    for (std::size_t card = 0; card < format::Cards; ++card)
        alike.PutWord(StandardStart(ParameterBlock::CardTable) + format::CardAt(card), 7);
    for (int n = 1; n <= format::Generals; ++n)
        alike.PutWord(StandardStart(ParameterBlock::NpTable) + format::GeneralAt(n), 40);

    struct Case {
        const char* what;
        const SaveFixture file;
        std::function<void()> request;  // typed and ticked after Select
        const char* text;
    };
    const auto tick = [this](std::vector<std::pair<TickBox, bool>> ticks) {
        for (const auto& [box, ticked] : ticks)
            form.SetTick(box, ticked);
    };
    const Case cases[] = {
        {"only a new gold typed, with the start-up ticks: every card and experience go to 0",
         SaveFixture::Standard(), [this] { form.Type(NumberField::CSpinEdit1, "500"); },
         "パラメータを改造しても宜しいですか？\n\n"
         "資金（GOLD）：1234 → 500\n"
         "心臓（HP）：345（300） → 345\n"
         "カード（360件すべて）：まちまち → 0\n"
         "経験値（武将21人すべて）：まちまち → 0"},
        {"推奨 for every general, in a file whose values agree", alike,
         [&] {
             form.Commands().Button2Click();
             tick({{TickBox::CheckBox6, true}});
         },
         "パラメータを改造しても宜しいですか？\n\n"
         "資金（GOLD）：1234 → 65535\n"
         "心臓（HP）：345 → 999\n"
         "カード（360件すべて）：7 → 50\n"
         "経験値（武将21人すべて）：まちまち → 65535\n"
         "総ＮＰ（武将21人すべて）：40 → 0"},
        {"one general's level and total NP", SaveFixture::Standard(),
         [&] {
             tick({{TickBox::CheckBox1, false},
                   {TickBox::CheckBox2, false},
                   {TickBox::CheckBox3, false},
                   {TickBox::CheckBox4, true},
                   {TickBox::CheckBox5, false},
                   {TickBox::CheckBox6, true}});
             form.Type(NumberField::CSpinEdit4, "3");
             form.Type(NumberField::CSpinEdit5, "99");
         },
         "パラメータを改造しても宜しいですか？\n\n"
         "レベル（武将3）：3 → 99\n"
         "総ＮＰ（武将3）：1003 → 1003"},
        {"nothing ticked: the question alone", SaveFixture::Standard(),
         [&] {
             tick({{TickBox::CheckBox1, false},
                   {TickBox::CheckBox2, false},
                   {TickBox::CheckBox3, false},
                   {TickBox::CheckBox5, false}});
         },
         "パラメータを改造しても宜しいですか？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.file.WriteTo(save);
        form.SetFieldText(NumberField::CSpinEdit4, "0");
        for (int box = 0; box < editor::TickBoxCount; ++box) {
            form.SetTick(static_cast<TickBox>(box),
                         editor::LayoutOf(static_cast<TickBox>(box)).Ticked);
        }
        form.Select(save);
        c.request();
        recorder.Clear();
        recorder.Answer(engine::MessageAnswer::Cancel);
        form.Commands().Button3Click();
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_EQ(recorder.Messages()[0].Text, c.text);
        EXPECT_EQ(recorder.Messages()[0].Icon, MessageIcon::Question);
        EXPECT_EQ(recorder.Messages()[0].Buttons, engine::MessageButtons::OkCancel);
        EXPECT_EQ(fixture::ReadFileBytes(save), c.file.Bytes());
    }
}

// Only the gold, then only the HP ticked, for the standard file.
void TickOnly(fixture::ScriptedForm& form, TickBox only) {
    for (int box = 0; box < editor::TickBoxCount; ++box)
        form.SetTick(static_cast<TickBox>(box), static_cast<TickBox>(box) == only);
}

// An Execute that could not open the file leaves nothing for the next one to
// write unlisted: the next question lists what it writes, and it writes that.
TEST_F(FormCommandsTest, AnExecuteThatWroteNothingLeavesNoEditForTheNext) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    TickOnly(form, TickBox::CheckBox1);
    form.Type(NumberField::CSpinEdit1, "1111");
    const std::string away = dir.File("away.QXD");
    std::filesystem::rename(engine::PathFromUtf8(save), engine::PathFromUtf8(away));
    form.Commands().Button3Click();
    std::filesystem::rename(engine::PathFromUtf8(away), engine::PathFromUtf8(save));
    ASSERT_EQ(recorder.Messages().back().Text,
              "ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。");

    TickOnly(form, TickBox::CheckBox2);
    form.Type(NumberField::CSpinEdit2, "2222");
    recorder.Clear();
    form.Commands().Button3Click();
    ExpectMessages({{testing_support::ConfirmQuestion + "\n\n心臓（HP）：345（300） → 2222",
                     MessageIcon::Question},
                    {engine::messages::EditDone, MessageIcon::Information}});
    const std::vector<std::uint8_t> after = fixture::ReadFileBytes(save);
    const std::size_t status = StandardStart(ParameterBlock::StatusBlock);
    EXPECT_EQ(fixture::WordAt(after, status + format::GoldAt), fixture::KnownGold);
    EXPECT_EQ(fixture::WordAt(after, status + format::HpFirstAt), 2222);
    EXPECT_EQ(fixture::WordAt(after, status + format::HpSecondAt), 2222);
}

// The question is built from the bytes: a field whose bytes in the blocks to
// be written differ from the file as last seen is listed, ticked or not.
TEST_F(FormCommandsTest, TheConfirmationListsEveryFieldWhoseBytesWillChange) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    TickOnly(form, TickBox::CheckBox1);
    form.Type(NumberField::CSpinEdit1, "500");
    // Bytes that differ in the buffers without a tick: one card, general 5's
    // level and the first HP word alone.
    engine::WriteWord16(engine::State.Buffer(ParameterBlock::CardTable) + format::CardAt(3), 9);
    engine::WriteWord16(engine::State.Buffer(ParameterBlock::LevelTable) + format::GeneralAt(5),
                        77);
    engine::WriteWord16(engine::State.Buffer(ParameterBlock::StatusBlock) + format::HpFirstAt,
                        fixture::KnownHpSecond);
    recorder.Answer(engine::MessageAnswer::Cancel);
    form.Commands().Button3Click();
    ExpectMessages({{testing_support::ConfirmQuestion +
                         "\n\n"
                         "資金（GOLD）：1234 → 500\n"
                         "心臓（HP）：345（300） → 345\n"
                         "カード（360件すべて）：まちまち → まちまち\n"
                         "レベル（武将5）：" +
                         std::to_string(fixture::KnownLevel(5)) + " → 77",
                     MessageIcon::Question}});
    // Cancelled: the buffers hold the file as last seen again.
    EXPECT_EQ(engine::BlockToWrite<ParameterBlock::LevelTable>().General(5),
              fixture::KnownLevel(5));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

// A damaged file can have blocks that overlap, and the write puts a later
// block over an earlier one: the question lists each value as it will stand
// in the file, and the file then holds just that.
TEST_F(FormCommandsTest, TheConfirmationOfOverlappingBlocksShowsWhatTheFileWillHold) {
    using Words = std::vector<std::pair<std::size_t, engine::Word16>>;
    // The card table begins 40 bytes into the status block: both HP words
    // are its entries 12 and 13.
    constexpr std::size_t statusAt = 101;
    constexpr std::size_t statusStart = statusAt + 274;
    constexpr std::size_t cardsOverStatus = statusStart + 40;
    SaveFixture hpUnderCards(1500);
    hpUnderCards.PutBlock(ParameterBlock::StatusBlock, statusAt)
        .PutBlock(ParameterBlock::CardTable, cardsOverStatus - 16)
        .PutBlock(ParameterBlock::LevelTable, 1193)
        .PutBlock(ParameterBlock::ExperienceTable, 1267)
        .PutBlock(ParameterBlock::NpTable, 1341);
    // The level table begins at the card table's entry 358.
    constexpr std::size_t cardsStart = 451 + 16;
    constexpr std::size_t levelsOverCards = cardsStart + 716;
    SaveFixture cardsUnderLevels(1500);
    cardsUnderLevels.PutBlock(ParameterBlock::StatusBlock, statusAt)
        .PutBlock(ParameterBlock::CardTable, 451)
        .PutBlock(ParameterBlock::LevelTable, levelsOverCards - 26)
        .PutBlock(ParameterBlock::ExperienceTable, 1267)
        .PutBlock(ParameterBlock::NpTable, 1341);

    struct Case {
        const char* what;
        const SaveFixture& file;
        const char* text;
        Words after;  // words of the file once written
    };
    const Case cases[] = {
        {"the HP words under the card table",
         hpUnderCards,
         "パラメータを改造しても宜しいですか？\n\n"
         "資金（GOLD）：1234 → 500\n"
         "心臓（HP）：23（22） → 5\n"
         "カード（360件すべて）：まちまち → 5",
         {{statusStart + format::GoldAt, 500},
          {statusStart + format::HpFirstAt, 5},
          {statusStart + format::HpSecondAt, 5},
          {cardsOverStatus + format::CardAt(359), 5}}},
        {"the last two cards under the level table",
         cardsUnderLevels,
         "パラメータを改造しても宜しいですか？\n\n"
         "資金（GOLD）：1234 → 500\n"
         "心臓（HP）：345（300） → 999\n"
         "カード（360件すべて）：まちまち → まちまち",
         {{cardsStart + format::CardAt(357), 5},
          {cardsStart + format::CardAt(358), fixture::KnownLevel(1)},
          {cardsStart + format::CardAt(359), fixture::KnownLevel(2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.file.WriteTo(save);
        form.Select(save);
        ASSERT_TRUE(engine::State.Located);
        for (int box = 0; box < editor::TickBoxCount; ++box)
            form.SetTick(static_cast<TickBox>(box), box < 3);  // gold, HP and every card
        form.Type(NumberField::CSpinEdit1, "500");
        form.Type(NumberField::CSpinEdit2, "999");
        form.Type(NumberField::CSpinEdit3, "5");
        recorder.Clear();
        form.Commands().Button3Click();
        ExpectMessages({{c.text, MessageIcon::Question},
                        {engine::messages::EditDone, MessageIcon::Information}});
        const std::vector<std::uint8_t> written = fixture::ReadFileBytes(save);
        for (const auto& [at, value] : c.after)
            EXPECT_EQ(fixture::WordAt(written, at), value) << "at " << at;
    }
}

// A temporary left standing when its write failed goes when the next
// command ends, whatever that command is.
TEST_F(FormCommandsTest, ACommandsEndRemovesATemporaryLeftStanding) {
    const std::filesystem::path aside = dir.Path() / "aside.tmp";
    const std::filesystem::path temporary =
        testing_support::FailWriteLeavingItsTemporary(dir.File("x.BAK"), aside);
    ASSERT_FALSE(temporary.empty());
    std::filesystem::remove(temporary);
    std::filesystem::rename(aside, temporary);
    form.Commands().Button3Click();  // nothing selected: it only says so
    EXPECT_EQ(testing_support::FolderEntries(dir.Path()), std::vector<std::string>{});
}

TEST_F(FormCommandsTest, CancellingTheConfirmationWritesNothing) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    form.Commands().Button2Click();
    recorder.Answer(engine::MessageAnswer::Cancel);
    form.Commands().Button3Click();
    ExpectMessages(
        {{testing_support::StandardAfterRecommend(engine::AllGenerals), MessageIcon::Question}});
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    const std::uint8_t* status = engine::State.Buffer(ParameterBlock::StatusBlock);
    EXPECT_EQ(fixture::WordAt({status, status + format::HpSecondAt + 2}, format::GoldAt),
              fixture::KnownGold);
}

TEST_F(FormCommandsTest, ExecuteWithoutALocatedFileSaysWhy) {
    form.Commands().Button3Click();
    ExpectMessages({{engine::messages::NoFileSelected, MessageIcon::Exclamation}});

    recorder.Clear();
    SaveFixture(600).WriteTo(save);  // no markers
    form.Select(save);
    form.Commands().Button3Click();
    ExpectMessages({{engine::messages::SearchFailed, MessageIcon::Error},
                    {engine::messages::NotLocated, MessageIcon::Exclamation}});
    EXPECT_FALSE(Exists(backup));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture(600).Bytes());
}

TEST_F(FormCommandsTest, AFailedOpenChangesTheCaptionAndKeepsTheValues) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    recorder.Clear();
    form.Select(dir.File("ヌビラカSC.QXD"));  // a typed name that does not exist
    ExpectMessages(
        {{"ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。",
          MessageIcon::Error}});
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSC.QXD");
    EXPECT_EQ(Fields()[0], "1234");
    EXPECT_FALSE(Exists(dir.File("ヌビラカSC.QXD")));

    // The blocks of the first file are never written into another.
    recorder.Clear();
    form.Commands().Button3Click();
    ExpectMessages({{engine::messages::NotLocated, MessageIcon::Exclamation}});
}

TEST_F(FormCommandsTest, ABlockReadThatCannotOpenTheFileLeavesNoBackup) {
    SaveFixture::Standard().WriteTo(save);
    const std::filesystem::path file = engine::PathFromUtf8(save);
    const std::filesystem::path away = engine::PathFromUtf8(dir.File("away"));
    // The file is gone for the block read and back by the time its message is answered,
    // so only the Located test keeps Select from backing it up.
    form.onSelectorRead = [&] {
        if (engine::State.Located) std::filesystem::rename(file, away);
    };
    std::vector<std::string> shown;
    engine::InstallMessagePresenter([&](const engine::Message& message) {
        shown.push_back(message.Text);
        if (std::filesystem::exists(away)) std::filesystem::rename(away, file);
        return engine::MessageAnswer::Ok;
    });
    form.Select(save);
    engine::InstallMessagePresenter(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"ファイルのオープンに失敗しました。\n"
                                              "ファイルまたはフォルダーが見つかりません。"});
    EXPECT_FALSE(Exists(backup));
    EXPECT_EQ(Fields()[0], "0");
}

// Select ends as always, with the values shown; then the player is told
// that there is no backup to go back to.
TEST_F(FormCommandsTest, ABackupThatCannotBeMadeIsSaidOnceTheValuesAreShown) {
    SaveFixture::Standard().WriteTo(save);
    std::filesystem::create_directory(engine::PathFromUtf8(backup));  // no .BAK can take its name
    fixture::WriteFileBytes(dir.File("ヌビラカ Editor バックアップ"), {1, 2, 3});  // nor a history
    std::vector<std::string> fieldsWhenSaid;
    engine::InstallMessagePresenter([&](const engine::Message& message) {
        recorder.Clear();
        fieldsWhenSaid = Fields();
        EXPECT_EQ(message.Text,
                  "バックアップファイルを作成できませんでした。\n"
                  ".BAK ファイルも履歴のコピーも作成できませんでした。\n"
                  "同じ名前のフォルダーがあります。");
        EXPECT_EQ(message.Icon, MessageIcon::Exclamation);
        EXPECT_EQ(message.Buttons, engine::MessageButtons::Ok);
        return engine::MessageAnswer::Ok;
    });
    form.Select(save);
    engine::InstallMessagePresenter(nullptr);
    EXPECT_EQ(fieldsWhenSaid, (std::vector<std::string>{"1234", "345", "0", "0", "0", "0", "0"}));
    EXPECT_TRUE(engine::State.Located);
}

TEST_F(FormCommandsTest, NoCommandRunsInsideAnother) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    bool closedInside = true;
    engine::InstallMessagePresenter([&](const engine::Message& message) {
        if (message.Buttons == engine::MessageButtons::OkCancel) {
            form.ChooseNext(save);
            form.Commands().Button1Click();  // ignored: Execute is running
            closedInside = form.Commands().CloseApp();
        }
        return engine::MessageAnswer::Ok;
    });
    const int releasesBefore = CountingAllocator::releases;
    form.Commands().Button3Click();
    EXPECT_FALSE(closedInside);
    EXPECT_EQ(CountingAllocator::releases, releasesBefore);
    EXPECT_EQ(form.DialogCount(), 1);
    engine::InstallMessagePresenter(nullptr);
}

// A file dropped on the window or named at start-up.
TEST_F(FormCommandsTest, ANamedFileIsSelectedAsIfPickedInTheDialog) {
    SaveFixture::Standard().WriteTo(save);
    form.Type(NumberField::CSpinEdit4, "30");  // still being typed: clamped as 選択 clamps it
    EXPECT_TRUE(form.Commands().SelectFile(save));
    ExpectMessages({});
    EXPECT_EQ(form.DialogCount(), 0);
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_EQ(Fields(), (std::vector<std::string>{"1234", "345", "0", "21", "21", "2107", "1021"}));
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());

    // The next Select's dialog starts with it, and Execute writes it.
    form.Commands().Button1Click();
    EXPECT_EQ(form.LastDialog().FileName, save);
    form.Commands().Button3Click();
    EXPECT_EQ(recorder.Messages().back().Text, engine::messages::EditDone);
}

struct NamedFileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::vector<std::string> messages;
    friend void PrintTo(const NamedFileCase& row, std::ostream* out) { *out << row.name; }
};

class NamedFileTest : public FormCommandsTest,
                      public ::testing::WithParamInterface<NamedFileCase> {};

TEST_P(NamedFileTest, GivesSelectsMessagesAndKeepsTheValues) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    recorder.Clear();
    const std::string other = dir.File("named.txt");
    GetParam().make(other);
    EXPECT_TRUE(form.Commands().SelectFile(other));
    ASSERT_EQ(recorder.Messages().size(), GetParam().messages.size());
    for (std::size_t i = 0; i < GetParam().messages.size(); ++i) {
        EXPECT_EQ(recorder.Messages()[i].Text, GetParam().messages[i]);
        EXPECT_EQ(recorder.Messages()[i].Icon, MessageIcon::Error);
    }
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - named.txt");
    EXPECT_EQ(engine::State.SaveFileName, other);
    EXPECT_FALSE(engine::State.Located);
    EXPECT_EQ(Fields()[0], "1234");
    EXPECT_FALSE(Exists(dir.File("named.BAK")));
}

// Windows refuses to open a folder as a file; POSIX says what it is.
#ifdef _WIN32
const char* const OpenFailedOnAFolder =
    "ファイルのオープンに失敗しました。\nアクセスする権限がありません。";
#else
const char* const OpenFailedOnAFolder =
    "ファイルのオープンに失敗しました。\n同じ名前のフォルダーがあります。";
#endif

INSTANTIATE_TEST_SUITE_P(
    Files, NamedFileTest,
    ::testing::Values(NamedFileCase{"NotASave",
                                    [](const std::string& path) { SaveFixture(600).WriteTo(path); },
                                    {engine::messages::SearchFailed}},
                      NamedFileCase{"Missing",
                                    [](const std::string&) {},
                                    {"ファイルのオープンに失敗しました。\n"
                                     "ファイルまたはフォルダーが見つかりません。"}},
                      NamedFileCase{"AFolder",
                                    [](const std::string& path) {
                                        std::filesystem::create_directory(
                                            engine::PathFromUtf8(path));
                                    },
                                    {OpenFailedOnAFolder}}),
    [](const ::testing::TestParamInfo<NamedFileCase>& row) { return std::string(row.param.name); });

// A copy in the history, picked in the dialog or named, is what the player
// goes back to: it is not edited, and gets no backup or history of its own.
TEST_F(FormCommandsTest, AFileInTheHistoryIsNeitherLocatedNorBackedUp) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    const std::vector<testing_support::HistoryCopy> copies =
        testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD");
    ASSERT_EQ(copies.size(), 1u);
    const std::filesystem::path history =
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName);
    const auto inHistory = [&](const std::string& relative) {
        return testing_support::Utf8(history / engine::PathFromUtf8(relative));
    };
    std::filesystem::create_directories(engine::PathFromUtf8(inHistory("古い/もっと古い")));
    std::filesystem::create_directory(dir.Path() / "x");
    const std::string copy = inHistory(copies[0].Folder + "/ヌビラカSA.QXD");
    const std::vector<std::string> refused = {
        copy,
        inHistory("ヌビラカSB.QXD"),                  // put there by hand
        inHistory("古い/もっと古い/ヌビラカSC.QXD"),  // deeper
        // The same copy by a name that only passes through another folder.
        testing_support::Utf8(
            dir.Path() / "x" / ".." / engine::PathFromUtf8(testing_support::HistoryFolderName) /
            engine::PathFromUtf8(copies[0].Folder) / engine::PathFromUtf8("ヌビラカSA.QXD")),
#ifdef _WIN32
        // The same folder to Windows, which ignores the case.
        testing_support::Utf8(dir.Path() /
                              engine::PathFromUtf8("ヌビラカ EDITOR バックアップ/ヌビラカSB.QXD")),
#endif
    };
    for (const std::string& path : refused) {
        if (!Exists(path)) SaveFixture::Standard().WriteTo(path);
    }
    const std::vector<std::string> treeBefore = testing_support::FolderTree(dir.Path());
    for (const bool named : {false, true}) {
        for (const std::string& path : refused) {
            SCOPED_TRACE(path);
            recorder.Clear();
            if (named) {
                EXPECT_TRUE(form.Commands().SelectFile(path));
            } else {
                form.Select(path);
            }
            ExpectMessages({{engine::messages::BackupNotEditable, MessageIcon::Exclamation}});
            EXPECT_EQ(form.Caption(),
                      "ヌビラカ Editor - " +
                          testing_support::Utf8(engine::PathFromUtf8(path).filename()));
            EXPECT_FALSE(engine::State.Located);
            recorder.Clear();
            form.Commands().Button3Click();  // Execute refuses
            ExpectMessages({{engine::messages::NotLocated, MessageIcon::Exclamation}});
        }
    }
    EXPECT_EQ(testing_support::FolderTree(dir.Path()), treeBefore);
    EXPECT_EQ(fixture::ReadFileBytes(copy), SaveFixture::Standard().Bytes());
}

// Folders that only look like the history, and a way out of it, are taken.
TEST_F(FormCommandsTest, AFileBesideOrOutOfTheHistoryIsSelected) {
    const std::string name = testing_support::HistoryFolderName;
    for (const std::string& relative :
         {name + " 2/ヌビラカSA.QXD", "前の" + name + "/ヌビラカSA.QXD",
          name + "/../ヌビラカSA.QXD"}) {
        SCOPED_TRACE(relative);
        const std::filesystem::path path = dir.Path() / engine::PathFromUtf8(relative);
        std::filesystem::create_directories(path.lexically_normal().parent_path());
        std::filesystem::create_directories(path.parent_path());
        SaveFixture::Standard().WriteTo(testing_support::Utf8(path));
        recorder.Clear();
        form.Select(testing_support::Utf8(path));
        ExpectMessages({});
        EXPECT_TRUE(engine::State.Located);
    }
}

TEST_F(FormCommandsTest, ANameGivenFromTheWorkingFolderIsMadeAbsolute) {
    SaveFixture::Standard().WriteTo(save);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const bool taken = form.Commands().SelectFile("ヌビラカSA.QXD");
    std::filesystem::current_path(before);
    EXPECT_TRUE(taken);
    EXPECT_EQ(engine::PathFromUtf8(engine::State.SaveFileName), engine::PathFromUtf8(save));
    EXPECT_TRUE(engine::State.Located);
    EXPECT_EQ(fixture::ReadFileBytes(backup), SaveFixture::Standard().Bytes());
}

// The open dialog, answered by a file named while it is up.
class FormNamedAFileInTheDialog : public fixture::ScriptedForm {
public:
    std::optional<std::string> ShowOpenDialog(const editor::OpenDialogRequest& request) override {
        takenInside = Commands().SelectFile(named);
        return ScriptedForm::ShowOpenDialog(request);
    }
    std::string named;
    bool takenInside = true;
};

TEST_F(FormCommandsTest, ANamedFileIsRefusedWhileADialogOrBoxIsUpAndAfterTheClose) {
    SaveFixture::Standard().WriteTo(save);
    const std::string other = dir.File("ヌビラカSB.QXD");
    SaveFixture::Standard().WriteTo(other);
    form.Select(save);

    bool takenInBox = true;
    engine::InstallMessagePresenter([&](const engine::Message&) {
        takenInBox = form.Commands().SelectFile(other);
        return engine::MessageAnswer::Cancel;
    });
    form.Commands().Button3Click();
    engine::InstallMessagePresenter(nullptr);
    EXPECT_FALSE(takenInBox);
    EXPECT_EQ(engine::State.SaveFileName, save);
    EXPECT_TRUE(engine::State.Located);
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_FALSE(Exists(dir.File("ヌビラカSB.BAK")));

    form.Commands().CloseApp();
    FormNamedAFileInTheDialog dialogForm;
    testing_support::ResetEngineState();
    ASSERT_TRUE(dialogForm.Commands().Construct(std::nullopt));
    dialogForm.named = other;
    dialogForm.Commands().Button1Click();  // cancelled
    EXPECT_FALSE(dialogForm.takenInside);
    EXPECT_EQ(engine::State.SaveFileName, "");
    EXPECT_EQ(dialogForm.Caption(), "ヌビラカ Editor");
    EXPECT_FALSE(dialogForm.Commands().SelectFile(""));
    EXPECT_TRUE(dialogForm.Commands().CloseApp());
    EXPECT_FALSE(dialogForm.Commands().SelectFile(other));
    EXPECT_FALSE(Exists(dir.File("ヌビラカSB.BAK")));
}

TEST_F(FormCommandsTest, ClosingReleasesTheWorkAreasOnce) {
    form.Commands().Button4Click();
    EXPECT_EQ(form.CloseRequests(), 1);
    EXPECT_EQ(CountingAllocator::releases, 6);
    EXPECT_TRUE(form.Commands().CloseApp());
    EXPECT_EQ(CountingAllocator::releases, 6);
}

TEST(FormConstruction, WithoutWorkAreasItSaysSoAndReleasesWhatItHad) {
    MessageRecorder recorder;
    for (int failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(failing);
        recorder.Clear();
        testing_support::ResetEngineState();
        CountingAllocator::Install(failing);
        fixture::ScriptedForm form;
        EXPECT_FALSE(form.Commands().Construct(std::nullopt));
        testing_support::ExpectOnlyMessage(recorder, engine::messages::WorkAreaFailed,
                                           MessageIcon::Error);
        EXPECT_EQ(CountingAllocator::releases, failing - 1);
        EXPECT_TRUE(form.Commands().CloseApp());
        EXPECT_EQ(CountingAllocator::releases, failing - 1);
    }
    engine::InstallDefaultWorkAreaAllocator();
    testing_support::ResetEngineState();
}

}  // namespace
