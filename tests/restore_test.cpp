// Going back to a copy in the history from the form's menu: the list of
// copies, the restore itself and what it leaves behind, the menu's states,
// the history folder and the version box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/form_view.h"
#include "editor/version.h"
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
              "ヌビラカSA.QXD を " + taken + " の状態に戻しても宜しいですか？");
    EXPECT_EQ(recorder.Messages()[0].Icon, MessageIcon::Question);
    EXPECT_EQ(fixture::ReadFileBytes(save), edited) << "restored without an OK";

    recorder.Clear();
    recorder.Answer(engine::MessageAnswer::Ok);
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    EXPECT_EQ(Texts().size(), 1u) << "more than the question";
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    // The edited save went into the history first; the Select after the
    // restore showed its values and made the backups of it.
    const auto copies = testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD");
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].Bytes, edited);
    EXPECT_EQ(copies[2].Bytes, SaveFixture::Standard().Bytes());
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
    EXPECT_EQ(Texts().size(), 1u);  // the question, and no message after it
    EXPECT_EQ(fixture::ReadFileBytes(save), SaveFixture::Standard().Bytes());
    EXPECT_EQ(HistoryNewest(), SaveFixture::Standard().Bytes());
    EXPECT_EQ(testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD")[1].Bytes, damaged);
    EXPECT_TRUE(engine::State.Located);
}

TEST_F(RestoreTest, ARestoreThatCannotBeDoneLeavesTheSaveAndSaysSo) {
#ifdef _WIN32
    // The game holds its save open without delete sharing: no rename can replace it.
    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    fixture::WriteFileBytes(save, WithGold(42));
    const testing_support::FileHolder game(engine::PathFromUtf8(save), L"readwrite");
    ASSERT_TRUE(game.Held());
    recorder.Clear();
    form.ChooseRowNext(0);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    EXPECT_EQ(Texts().back(), engine::messages::OpenFailed);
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
                                         EXPECT_EQ(Texts().back(), engine::messages::RestoreFailed);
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
    EXPECT_EQ(Texts(), std::vector<std::string>{engine::messages::BackupNotEditable});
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
    EXPECT_EQ(Texts().size(), 1u) << Texts().back();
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
    EXPECT_EQ(Texts().size(), 1u) << Texts().back();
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
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    form.Commands().MenuItemClick(MenuItem::OpenBackupFolder);
    EXPECT_TRUE(recorder.Messages().empty()) << "a disabled item ran";

    SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true}));

    // While a box is up, nothing can be chosen.
    std::vector<bool> duringBox;
    engine::InstallMessagePresenter([&](const engine::Message&) {
        duringBox = states();
        return engine::MessageAnswer::Ok;
    });
    form.Commands().MenuItemClick(MenuItem::About);
    engine::InstallMessagePresenter(nullptr);
    EXPECT_EQ(duringBox, (std::vector<bool>{false, false, false}));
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
