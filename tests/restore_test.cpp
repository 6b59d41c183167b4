// Going back to a copy in the history from the form's menu: the list of
// copies, the restore itself and what it leaves behind, the menu's states,
// the history folder and the version box.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/form_layout.h"
#include "editor/form_view.h"
#include "editor/version.h"
#include "engine/backup_history.h"
#include "engine/messages.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "tests/form_test.h"
#ifdef _WIN32
#include <windows.h>

#include "tests/file_holder.h"
#endif

namespace {

using editor::MenuItem;
using engine::MessageIcon;
using engine::ParameterBlock;
using fixture::SaveFixture;
namespace format = fixture::format;

std::size_t StandardStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

// The standard save with another gold.
std::vector<std::uint8_t> WithGold(engine::Word16 gold) {
    SaveFixture file = SaveFixture::Standard();
    file.PutWord(StandardStart(ParameterBlock::StatusBlock) + format::GoldAt, gold);
    return file.Bytes();
}

class RestoreTest : public testing_support::FormTest {
protected:
    // A copy in the history as the editor lays it out: a folder named for
    // the moment, holding the copy under the save's own name.
    void PutCopy(const std::string& stamp, const std::string& name,
                 const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path folder =
            dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName) /
            engine::PathFromUtf8(stamp);
        std::filesystem::create_directories(folder);
        fixture::WriteFileBytes(testing_support::Utf8(folder / engine::PathFromUtf8(name)), bytes);
    }
    std::vector<std::uint8_t> HistoryNewest() const {
        return testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").back().Bytes;
    }
    std::vector<std::string> Texts() const { return recorder.FirstLines(); }

    const std::string save = dir.File("ヌビラカSA.QXD");
};

TEST_F(RestoreTest, ListsTheSavesCopiesNewestFirstWithTheirValuesAndMarks) {
    const std::vector<std::uint8_t> now = WithGold(500);
    fixture::WriteFileBytes(save, now);
    PutCopy("2026-12-20 10-01-03.123", "ヌビラカSA.QXD", SaveFixture::Standard().Bytes());
    PutCopy("2026-12-20 10-02-00.000", "ヌビラカSA.QXD", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    PutCopy("2026-12-20 10-02-30.000", "ヌビラカSB.QXD", WithGold(9));  // another save's
    PutCopy("2026-12-20 10-03-00.500", "ヌビラカSA.QXD", now);
    PutCopy("not a moment", "ヌビラカSA.QXD", WithGold(8));
    // A folder of the save's name in a dated folder is no copy.
    std::filesystem::create_directories(
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName) /
        engine::PathFromUtf8("2026-12-20 10-02-40.000") / engine::PathFromUtf8("ヌビラカSA.QXD"));
    form.Select(save);  // the newest copy holds these bytes: nothing is added
    recorder.Clear();

    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);  // the list cancelled
    EXPECT_EQ(form.LastRows(), (std::vector<std::string>{
                                   "2026/12/20 10:03:00　資金 500　HP 345　［現在のファイル］",
                                   "2026/12/20 10:02:00　（値を読み取れません）",
                                   "2026/12/20 10:01:03　資金 1234　HP 345　［最初の状態］",
                               }));
    EXPECT_TRUE(recorder.Messages().empty());
    EXPECT_EQ(fixture::ReadFileBytes(save), now);
}

TEST_F(RestoreTest, PutsTheCopyInPlaceKeepsTheSaveAsItWasAndSelectsItAgain) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    form.Commands().Button2Click();
    form.Commands().Button3Click();
    const std::vector<std::uint8_t> edited = fixture::ReadFileBytes(save);
    ASSERT_NE(edited, SaveFixture::Standard().Bytes());
    const std::string firstTaken =
        testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").front().Folder.substr(0, 19);
    recorder.Clear();

    form.ChooseRowNext(0);  // the only copy: the save as first seen
    recorder.Answer(engine::MessageAnswer::Cancel);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    ASSERT_EQ(Texts().size(), 1u);
    std::string taken = firstTaken;
    taken[4] = taken[7] = '/';
    taken[13] = taken[16] = ':';
    EXPECT_EQ(recorder.Messages()[0].Text,
              "ヌビラカSA.QXD を\n" + taken + " の状態に\n戻しても宜しいですか？");
    EXPECT_EQ(recorder.Messages()[0].Icon, MessageIcon::Question);
    EXPECT_EQ(fixture::ReadFileBytes(save), edited) << "restored without an OK";

    recorder.Clear();
    recorder.Answer(engine::MessageAnswer::Ok);
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    // The question, then, once the save is selected again, that it is done.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Texts().front(), engine::messages::Restored}));
    EXPECT_EQ(recorder.Messages().back().Icon, MessageIcon::Information);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    // The edited save went into the history first; the Select after the
    // restore showed its values and made the .BAK of it, and filed nothing:
    // the first copy holds those bytes.
    const auto copies = testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].Bytes, SaveFixture::Standard().Bytes());
    EXPECT_EQ(copies[1].Bytes, edited);
    EXPECT_EQ(fixture::ReadFileBytes(dir.File("ヌビラカSA.BAK")), SaveFixture::Standard().Bytes());
    EXPECT_EQ(form.FieldText(editor::NumberField::CSpinEdit1), std::to_string(fixture::KnownGold));
    EXPECT_TRUE(engine::State.Located);
}

// A save the game damaged is one to go back from: the restore needs no located blocks.
TEST_F(RestoreTest, WorksWhenTheSavesBlocksCannotBeLocated) {
    PutCopy("2026-12-20 10-01-03.123", "ヌビラカSA.QXD", SaveFixture::Standard().Bytes());
    const std::vector<std::uint8_t> damaged(600, 0xE7);
    fixture::WriteFileBytes(save, damaged);
    form.Select(save);
    ASSERT_EQ(Texts(), std::vector<std::string>{engine::messages::SearchFailed});
    recorder.Clear();
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    // The question, and no message but the last after it.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Texts().front(), engine::messages::Restored}));
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(HistoryNewest(), damaged);
    EXPECT_TRUE(engine::State.Located);
}

TEST_F(RestoreTest, ARestoreThatCannotBeDoneLeavesTheSaveAndSaysSo) {
#ifdef _WIN32
    // The game holds its save open for writing, without delete sharing: it is
    // writing it, and no rename could replace it.
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(42));
    const testing_support::FileHolder game(engine::PathFromUtf8(save), L"readwrite");
    ASSERT_TRUE(game.Held());
    recorder.Clear();
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    EXPECT_EQ(Texts().back(), engine::messages::SaveBeingWritten);
    EXPECT_EQ(fixture::ReadFileBytes(save), WithGold(42));
    // Refused before anything was filed: the history is as Select left it.
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").size(), 1u);
#else
    // No right to write in the save's folder: neither the history nor the save can change.
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(42));
    const std::filesystem::path history =
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName);
    const std::filesystem::path copy =
        history / engine::PathFromUtf8(
                      testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").front().Folder);
    testing_support::RunUnprivileged({dir.Path(), engine::PathFromUtf8(save), history, copy,
                                      copy / engine::PathFromUtf8("ヌビラカSA.QXD")},
                                     [&] {
                                         testing_support::MakeReadOnly(dir.Path());
                                         recorder.Clear();
                                         form.ChooseRowNext(0);
                                         form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
                                         EXPECT_EQ(recorder.Messages().back().Text,
                                                   "バックアップから戻せませんでした。"
                                                   "セーブファイルは元のままです。\n"
                                                   "アクセスする権限がありません。");
                                         EXPECT_EQ(recorder.Messages().back().Icon,
                                                   MessageIcon::Error);
                                         EXPECT_EQ(fixture::ReadFileBytes(save), WithGold(42));
                                     });
#endif
}

// A second name of the save's file would keep the edited bytes after a
// rename over the first: such a save is not replaced, and nothing is filed.
TEST_F(RestoreTest, ASaveWithASecondNameIsNotReplaced) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(42));
    const std::string other = dir.File("別名.QXD");
    std::filesystem::create_hard_link(engine::PathFromUtf8(save), engine::PathFromUtf8(other));
    recorder.Clear();
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    EXPECT_EQ(Texts().back(), engine::messages::RestoreFailed);
    EXPECT_EQ(fixture::ReadFileBytes(save), WithGold(42));
    EXPECT_EQ(fixture::ReadFileBytes(other), WithGold(42));
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").size(), 1u);
}

// A copy reached through a link to its dated folder is still a copy in the history.
class RestoreThroughLinkTest
    : public RestoreTest,
      public ::testing::WithParamInterface<testing_support::FolderLinkKind> {};

TEST_P(RestoreThroughLinkTest, ACopyReachedByALinkToItsFolderIsNotEdited) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    const std::string stamp =
        testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD")[0].Folder;
    const std::filesystem::path alias = dir.Path() / engine::PathFromUtf8("別のフォルダー");
    const std::filesystem::path history =
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName);
    const std::string why = GetParam().Make(history / engine::PathFromUtf8(stamp), alias);
    if (!why.empty()) GTEST_SKIP() << why;
    const std::vector<std::string> treeBefore = testing_support::FolderTree(dir.Path());
    recorder.Clear();
    form.Select(testing_support::Utf8(alias / engine::PathFromUtf8("ヌビラカSA.QXD")));
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].Text, engine::messages::BackupNotEditable);
    EXPECT_FALSE(engine::State.Located);
    EXPECT_EQ(testing_support::FolderTree(dir.Path()), treeBefore);
    // What the link leads to goes first: the scratch folder's removal goes
    // into a link to a folder under Wine, and removes it once it leads nowhere.
    std::filesystem::remove_all(history);
}

INSTANTIATE_TEST_SUITE_P(Links, RestoreThroughLinkTest,
                         ::testing::ValuesIn(testing_support::FolderLinkKinds()),
                         testing_support::TestNameOf);

#ifndef _WIN32
// A save that is a link: the file it leads to is restored, with its mode, and the link stays.
TEST_F(RestoreTest, ASaveThatIsALinkHasTheFileItLeadsToRestored) {
    const std::filesystem::path real = dir.Path() / "ゲーム" / engine::PathFromUtf8("本物.QXD");
    std::filesystem::create_directory(real.parent_path());
    SaveFixture::Standard().WriteTo(testing_support::Utf8(real));
    // Not the mode a new file takes.
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(real, mode);
    std::filesystem::create_symlink(real, engine::PathFromUtf8(save));
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(42));
    recorder.Clear();
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    ASSERT_EQ(Texts().size(), 2u) << Texts().back();  // the question, and then
    EXPECT_EQ(Texts().back(), engine::messages::Restored);
    EXPECT_TRUE(std::filesystem::is_symlink(engine::PathFromUtf8(save)));
    EXPECT_EQ(std::filesystem::read_symlink(engine::PathFromUtf8(save)), real);
    EXPECT_EQ(fixture::ReadFileBytes(testing_support::Utf8(real)), SaveFixture::Standard().Bytes());
    EXPECT_EQ(std::filesystem::status(real).permissions(), mode);
    EXPECT_EQ(testing_support::FolderEntries(real.parent_path()),
              std::vector<std::string>{"本物.QXD"});
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD")[1].Bytes, WithGold(42));
}
#else
// The restored file keeps the marks of the one it replaces.
TEST_F(RestoreTest, TheRestoredSaveKeepsItsMarks) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(42));
    const std::wstring path = engine::PathFromUtf8(save).wstring();
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    recorder.Clear();
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    ASSERT_EQ(Texts().size(), 2u) << Texts().back();  // the question, and then
    EXPECT_EQ(Texts().back(), engine::messages::Restored);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
}
#endif

TEST_F(RestoreTest, TheMenuFollowsTheFormsState) {
    const auto states = [this] {
        std::vector<bool> enabled;
        for (int item = 0; item < editor::MenuItemCount; ++item)
            enabled.push_back(form.Commands().MenuItemEnabled(static_cast<MenuItem>(item)));
        return enabled;
    };
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true})) << "nothing picked";
    EXPECT_FALSE(form.RestoreButtonEnabled()) << "元に戻す with nothing picked";
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    form.Commands().MenuItemClick(MenuItem::OpenBackupFolder);
    form.Commands().Button5Click();
    EXPECT_TRUE(recorder.Messages().empty()) << "a disabled item ran";

    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(form.RestoreButtonEnabled());

    // While a box is up, nothing can be chosen, nor 元に戻す pressed.
    std::vector<bool> duringBox;
    bool buttonDuringBox = true;
    engine::InstallMessagePresenter([&](const engine::Message&) {
        duringBox = states();
        buttonDuringBox = form.RestoreButtonEnabled();
        return engine::MessageAnswer::Ok;
    });
    form.Commands().MenuItemClick(MenuItem::About);
    engine::InstallMessagePresenter(nullptr);
    EXPECT_EQ(duringBox, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(buttonDuringBox);
    EXPECT_TRUE(form.RestoreButtonEnabled()) << "after the box";

    // 元に戻す opens the menu item's list.
    form.Commands().Button5Click();
    EXPECT_EQ(form.LastRows().size(), 1u);
}

TEST_F(RestoreTest, TheFolderOpensOnlyOnceThereIsOne) {
    fixture::WriteFileBytes(save, {1, 2, 3});  // never located: no history made
    form.Select(save);
    recorder.Clear();
    form.Commands().MenuItemClick(MenuItem::OpenBackupFolder);
    EXPECT_EQ(Texts(), std::vector<std::string>{engine::messages::NoBackupFolder});
    EXPECT_TRUE(form.OpenedFolders().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() /
                                         engine::PathFromUtf8(testing_support::HistoryFolderName)));

    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    recorder.Clear();
    form.Commands().MenuItemClick(MenuItem::OpenBackupFolder);
    EXPECT_TRUE(recorder.Messages().empty());
    ASSERT_EQ(form.OpenedFolders().size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(
        engine::PathFromUtf8(form.OpenedFolders()[0]),
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName)));
}

// The list starts on the newest copy that would change the save; with none,
// on the newest.
struct FirstChoiceCase {
    const char* name;
    std::vector<engine::Word16> copies;  // the copies' gold, oldest first
    engine::Word16 now;                  // the save's
    std::size_t chosen;                  // row, newest first
};

class FirstChoiceTest : public RestoreTest,
                        public ::testing::WithParamInterface<FirstChoiceCase> {};

TEST_P(FirstChoiceTest, IsTheNewestCopyThatDiffersFromTheSave) {
    const FirstChoiceCase& row = GetParam();
    for (std::size_t i = 0; i < row.copies.size(); ++i)
        PutCopy("2026-12-20 10-0" + std::to_string(i) + "-00.000", "ヌビラカSA.QXD",
                WithGold(row.copies[i]));
    fixture::WriteFileBytes(save, WithGold(row.now));
    engine::SetSaveFileName(save);  // picked, without the Select that would file it
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    ASSERT_EQ(form.LastRows().size(), row.copies.size());
    EXPECT_EQ(form.LastFirstChoice(), row.chosen);
}

INSTANTIATE_TEST_SUITE_P(Copies, FirstChoiceTest,
                         ::testing::Values(FirstChoiceCase{"NewestDiffers", {1, 2, 3}, 9, 0},
                                           FirstChoiceCase{"NewestIsTheSaveNow", {1, 2, 3}, 3, 1},
                                           FirstChoiceCase{
                                               "AnOlderIsTheSaveNowToo", {3, 2, 3}, 3, 1},
                                           FirstChoiceCase{"OnlyTheSaveNow", {3}, 3, 0},
                                           FirstChoiceCase{"EveryCopyIsTheSaveNow", {3, 3}, 3, 0}),
                         [](const ::testing::TestParamInfo<FirstChoiceCase>& row) {
                             return std::string(row.param.name);
                         });

// Edit, undo, undo the undo: each step starts on the state before it, and
// the history holds each state once.
TEST_F(RestoreTest, TheFirstChoiceAfterAnEditIsTheSaveBeforeItAndEachUndoFilesOneCopy) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    form.Commands().Button2Click();
    form.Commands().Button3Click();
    const std::vector<std::uint8_t> edited = fixture::ReadFileBytes(save);
    recorder.Clear();
    for (int undo = 0; undo < 4; ++undo) {
        SCOPED_TRACE(undo);
        const bool toEdited = undo % 2 == 1;
        form.TakeFirstChoiceNext();
        form.Commands().Button5Click();  // 元に戻す
        EXPECT_EQ(Texts().back(), engine::messages::Restored);
        EXPECT_EQ(fixture::ReadFileBytes(save),
                  toEdited ? edited : SaveFixture::Standard().Bytes());
        const auto copies = testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD");
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_EQ(copies[0].Bytes, SaveFixture::Standard().Bytes());
        EXPECT_EQ(copies[1].Bytes, edited);
        recorder.Clear();
    }
}

// The copy that holds what the save holds puts nothing back, and says so.
TEST_F(RestoreTest, TheCopyThatIsTheSaveNowReplacesNothing) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    const std::vector<std::string> treeBefore = testing_support::FolderTree(dir.Path());
    recorder.Clear();
    form.TakeFirstChoiceNext();  // the only copy, ［現在のファイル］
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    ASSERT_EQ(form.LastRows().size(), 1u);
    EXPECT_NE(form.LastRows()[0].find(editor::RestoreDialog.SameAsNowMark), std::string::npos);
    ASSERT_EQ(Texts(), std::vector<std::string>{engine::messages::SameAsNow});
    EXPECT_EQ(recorder.Messages()[0].Icon, MessageIcon::Information);
    EXPECT_EQ(testing_support::FolderTree(dir.Path()), treeBefore);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
}

// A list that the game saved under: the copy marked as the save is no longer
// it, and choosing it goes back to it.
class ListWhileTheGameSaves : public fixture::ScriptedForm {
public:
    std::optional<std::size_t> ShowRestoreDialog(const std::vector<std::string>& rows,
                                                 std::size_t selected) override {
        if (onShown) onShown();
        return ScriptedForm::ShowRestoreDialog(rows, selected);
    }
    std::function<void()> onShown;
};

TEST_F(RestoreTest, TheCopyMarkedAsTheSaveIsPutBackWhenTheGameSavedWhileTheListWasUp) {
    // This form's work areas in place of the fixture's: the engine has one set.
    form.Commands().CloseApp();
    ListWhileTheGameSaves game;
    ASSERT_TRUE(game.Commands().Construct(std::nullopt));
    SaveFixture::Standard().WriteTo(save);
    game.Select(save);
    game.onShown = [this] { fixture::WriteFileBytes(save, WithGold(77)); };
    recorder.Clear();
    recorder.Answer(engine::MessageAnswer::Ok);
    game.TakeFirstChoiceNext();
    game.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    EXPECT_NE(game.LastRows()[0].find(editor::RestoreDialog.SameAsNowMark), std::string::npos);
    EXPECT_EQ(Texts().back(), engine::messages::Restored);
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(HistoryNewest(), WithGold(77));
    game.Commands().CloseApp();
}

// Gold and HP only for a copy whose blocks Select would find: within the
// part of the file the image holds, each block whole.
TEST_F(RestoreTest, ACopyShowsValuesOnlyWhereSelectWouldLocateIt) {
    const auto longWithBlocksFrom = [](std::size_t from) {
        SaveFixture file(std::size_t{engine::SaveImageCapacity} + 4096);
        for (std::size_t block = 0; block < engine::BlockCount; ++block)
            file.PutBlock(engine::AllBlocks[block],
                          from + SaveFixture::StandardMarkerAt[block] - 101);
        return file.Bytes();
    };
    const std::size_t capacity = engine::SaveImageCapacity;
    const std::vector<std::vector<std::uint8_t>> copies = {
        longWithBlocksFrom(101),              // a longer file, blocks early: shown
        longWithBlocksFrom(capacity + 16),    // every block past the image
        longWithBlocksFrom(capacity - 1300),  // the last blocks cross its end
    };
    for (std::size_t i = 0; i < copies.size(); ++i)
        PutCopy("2026-12-20 10-0" + std::to_string(i) + "-00.000", "ヌビラカSA.QXD", copies[i]);
    SaveFixture::Standard().WriteTo(save);
    engine::SetSaveFileName(save);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    EXPECT_EQ(form.LastRows(), (std::vector<std::string>{
                                   "2026/12/20 10:02:00　（値を読み取れません）",
                                   "2026/12/20 10:01:00　（値を読み取れません）",
                                   "2026/12/20 10:00:00　資金 1234　HP 345　［最初の状態］",
                               }));
    // As Select finds them.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        fixture::WriteFileBytes(save, copies[i]);
        form.Select(save);
        EXPECT_EQ(engine::State.Located, i == 0);
    }
}

// After a copy in the history was refused, the menu and 元に戻す act on the
// save it belongs to, the one of its name beside the history folder.
TEST_F(RestoreTest, AfterARefusedCopyTheMenuActsOnItsSave) {
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(10));
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(20));
    form.Select(save);
    const auto copies = testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD");
    ASSERT_EQ(copies.size(), 3u);
    const std::filesystem::path history =
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName);
    const std::string refused = testing_support::Utf8(
        history / engine::PathFromUtf8(copies[1].Folder) / engine::PathFromUtf8("ヌビラカSA.QXD"));
    form.Select(refused);
    ASSERT_EQ(recorder.Messages().back().Text, engine::messages::BackupNotEditable);
    EXPECT_TRUE(form.RestoreButtonEnabled());
    recorder.Clear();

    form.Commands().MenuItemClick(MenuItem::OpenBackupFolder);
    ASSERT_EQ(form.OpenedFolders().size(), 1u);
    EXPECT_TRUE(
        std::filesystem::equivalent(engine::PathFromUtf8(form.OpenedFolders()[0]), history));

    recorder.Answer(engine::MessageAnswer::Ok);
    form.TakeFirstChoiceNext();
    form.Commands().Button5Click();
    ASSERT_EQ(form.LastRows().size(), 3u);
    EXPECT_EQ(form.LastFirstChoice(), 1u) << "the refused copy";
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(recorder.Messages()[0].Text, "ヌビラカSA.QXD を\n" +
                                               form.LastRows()[1].substr(0, 19) +
                                               " の状態に\n戻しても宜しいですか？");
    EXPECT_EQ(Texts()[1], engine::messages::Restored);
    EXPECT_EQ(fixture::ReadFileBytes(save), WithGold(10));
    EXPECT_EQ(form.Caption(), "ヌビラカ Editor - ヌビラカSA.QXD");
    EXPECT_EQ(engine::State.SaveFileName, save);
    EXPECT_TRUE(engine::State.Located);
    // Nothing new filed: the save as it was is the newest copy, the restored one the middle.
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").size(), 3u);
}

// The save a file in a history belongs to, by the path as given.
TEST(SaveOfBackupCopy, IsTheSaveOfItsNameBesideTheInnermostHistoryFolder) {
    const std::string history = testing_support::HistoryFolderName;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "ゲーム";
    const auto in = [&](const std::string& relative) {
        return testing_support::Utf8(root / engine::PathFromUtf8(relative));
    };
    struct Case {
        std::string file;
        std::optional<std::string> save;
    };
    const std::vector<Case> cases = {
        {in(history + "/2026-12-20 10-01-03.123/ヌビラカSA.QXD"), in("ヌビラカSA.QXD")},
        {in(history + "/ヌビラカSB.QXD"), in("ヌビラカSB.QXD")},
        {in(history + "/古い/もっと古い/ヌビラカSC.QXD"), in("ヌビラカSC.QXD")},
        {in("x/" + history + "/y/" + history + "/z/ヌビラカSA.QXD"),
         in("x/" + history + "/y/ヌビラカSA.QXD")},
        {in("x/../" + history + "/z/ヌビラカSA.QXD"), in("ヌビラカSA.QXD")},
        {in(history + "/../ヌビラカSA.QXD"), std::nullopt},
        {in(history + " 2/ヌビラカSA.QXD"), std::nullopt},
        {in("ヌビラカSA.QXD"), std::nullopt},
#ifdef _WIN32
        {in("ヌビラカ EDITOR バックアップ/ヌビラカSB.QXD"), in("ヌビラカSB.QXD")},
#endif
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        const std::optional<std::string> save = engine::SaveOfBackupCopy(row.file);
        ASSERT_EQ(save.has_value(), row.save.has_value());
        if (save) {
            EXPECT_EQ(engine::PathFromUtf8(*save), engine::PathFromUtf8(*row.save));
        }
    }
}

TEST_F(RestoreTest, TheVersionBoxNamesTheProgramItsVersionLicenceAndTheHistory) {
    form.Commands().MenuItemClick(MenuItem::About);
    ASSERT_EQ(recorder.Messages().size(), 1u);
    const std::string& text = recorder.Messages()[0].Text;
    EXPECT_EQ(text.rfind(std::string("ヌビラカ Editor ") + editor::Version, 0), 0u) << text;
    EXPECT_NE(text.find("MIT License"), std::string::npos);
    EXPECT_NE(text.find(testing_support::HistoryFolderName), std::string::npos);
    EXPECT_EQ(recorder.Messages()[0].Icon, MessageIcon::Information);
}

}  // namespace
