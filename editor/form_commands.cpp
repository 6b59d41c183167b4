#include "editor/form_commands.h"

#include <cstdlib>
#include <filesystem>

#include "editor/command_line.h"
#include "editor/edit_confirmation.h"
#include "editor/form_layout.h"
#include "editor/game_folder.h"
#include "editor/number_field.h"
#include "engine/backup_history.h"
#include "engine/backup_restore.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/stored_name.h"
#include "engine/system_error.h"

namespace editor {

namespace {

constexpr std::string_view CaptionSeparator = " - ";

engine::Word16 Word(int value) {
    return static_cast<engine::Word16>(value);
}

}  // namespace

// Marks a command as running for as long as it lasts; 元に戻す follows.
class FormCommands::RunningCommand {
public:
    explicit RunningCommand(FormCommands& commands)
        : commands_(commands), entered_(!commands.running_) {
        if (!entered_) return;
        commands_.running_ = true;
        commands_.ShowRestoreButtonState();
    }
    ~RunningCommand() {
        if (!entered_) return;
        commands_.running_ = false;
        engine::RemoveLiveTemporaries();
        commands_.ShowRestoreButtonState();
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    // False when another command was already running: this one must not start.
    bool Entered() const { return entered_; }

private:
    FormCommands& commands_;
    bool entered_;
};

void FormCommands::ShowRestoreButtonState() {
    view_.SetRestoreButtonEnabled(MenuItemEnabled(MenuItem::RestoreFromBackup));
}

bool FormCommands::Construct(std::optional<std::string> gameFolder) {
    gameFolder_ = std::move(gameFolder);
    if (!engine::AllocateWorkAreas()) {
        engine::ShowMessage(engine::messages::WorkAreaFailed, engine::MessageIcon::Error);
        engine::FreeWorkAreas();
        released_ = true;
        ShowRestoreButtonState();
        return false;
    }
    engine::State.Located = false;
    ShowRestoreButtonState();
    return true;
}

void FormCommands::Start() {
    if (!Construct(editor::GameFolder())) std::exit(WorkAreaFailedExitStatus);
}

int FormCommands::ReadField(NumberField field) {
    const NumberRange range = LayoutOf(field).Range;
    if (const std::optional<int> value = IntegerIn(view_.FieldText(field))) return *value;
    view_.SetFieldText(field, TextOf(range.Minimum, range));
    return range.Minimum;
}

void FormCommands::SetField(NumberField field, int value) {
    view_.SetFieldText(field, TextOf(value, LayoutOf(field).Range));
}

// What leaving each field does, for a window whose buttons take no focus.
void FormCommands::ClampFields() {
    for (int index = 0; index < NumberFieldCount; ++index) {
        const auto field = static_cast<NumberField>(index);
        view_.SetFieldText(field, LeftText(view_.FieldText(field), LayoutOf(field).Range));
    }
}

void FormCommands::ShowGeneral(int level, int experience, int totalNp) {
    SetField(NumberField::CSpinEdit5, level);
    SetField(NumberField::CSpinEdit6, experience);
    SetField(NumberField::CSpinEdit7, totalNp);
}

void FormCommands::Button1Click() {
    const RunningCommand command(*this);
    if (!command.Entered()) return;
    ClampFields();
    const std::optional<std::string> chosen =
        view_.ShowOpenDialog({gameFolder_, engine::State.SaveFileName});
    if (!chosen) return;
    SelectChosen(*chosen);
}

bool FormCommands::SelectFile(const std::string& path) {
    if (path.empty() || !TakesFiles()) return false;
    const RunningCommand command(*this);
    ClampFields();
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(engine::PathFromUtf8(path), error);
    SelectChosen(error ? path : engine::Utf8FromPath(absolute));
    return true;
}

void FormCommands::SelectChosen(const std::string& path) {
    engine::SetSaveFileName(path);
    refusedCopy_.reset();
    view_.SetCaption(std::string(FormLayout.Caption) + std::string(CaptionSeparator) +
                     engine::StoredFileName(path));
    // A copy in the history is what the player goes back to: never edited.
    if (engine::IsInBackupHistory(path)) {
        // The menu now acts on the save it belongs to, as the message says.
        refusedCopy_ = path;
        engine::ShowMessage(engine::messages::BackupNotEditable, engine::MessageIcon::Exclamation);
        return;
    }
    if (!engine::ReadSaveImage()) return;
    engine::LocateBlocks();
    if (!engine::State.Located) {
        engine::ShowMessage(engine::messages::SearchFailed, engine::MessageIcon::Error);
        return;
    }
    if (const auto values = engine::LoadParameterBlocks(ReadField(NumberField::CSpinEdit4))) {
        SetField(NumberField::CSpinEdit1, values->Gold);
        SetField(NumberField::CSpinEdit2, values->Hp);
        if (values->General) {
            ShowGeneral(values->General->Level, values->General->Experience,
                        values->General->TotalNp);
        }
    }
    if (engine::State.Located) engine::MakeBackup();
}

void FormCommands::Button2Click() {
    const RunningCommand command(*this);
    if (!command.Entered()) return;
    SetField(NumberField::CSpinEdit1, RecommendedGold);
    SetField(NumberField::CSpinEdit2, RecommendedHp);
    SetField(NumberField::CSpinEdit3, RecommendedCards);
    SetField(NumberField::CSpinEdit6, RecommendedExperience);
}

engine::EditRequest FormCommands::ReadRequest() {
    engine::EditRequest request;
    request.Gold = Word(ReadField(NumberField::CSpinEdit1));
    request.Hp = Word(ReadField(NumberField::CSpinEdit2));
    request.Cards = Word(ReadField(NumberField::CSpinEdit3));
    request.General = ReadField(NumberField::CSpinEdit4);
    request.Level = Word(ReadField(NumberField::CSpinEdit5));
    request.Experience = Word(ReadField(NumberField::CSpinEdit6));
    request.TotalNp = Word(ReadField(NumberField::CSpinEdit7));
    request.GoldTicked = view_.Ticked(TickBox::CheckBox1);
    request.HpTicked = view_.Ticked(TickBox::CheckBox2);
    request.CardsTicked = view_.Ticked(TickBox::CheckBox3);
    request.LevelTicked = view_.Ticked(TickBox::CheckBox4);
    request.ExperienceTicked = view_.Ticked(TickBox::CheckBox5);
    request.TotalNpTicked = view_.Ticked(TickBox::CheckBox6);
    return request;
}

void FormCommands::Button3Click() {
    const RunningCommand command(*this);
    if (!command.Entered()) return;
    ClampFields();
    if (engine::State.SaveFileName.empty()) {
        engine::ShowMessage(engine::messages::NoFileSelected, engine::MessageIcon::Exclamation);
        return;
    }
    if (!engine::State.Located) {
        engine::ShowMessage(engine::messages::NotLocated, engine::MessageIcon::Exclamation);
        return;
    }
    // Applied before the question, so that it lists the bytes that will be written.
    const engine::EditRequest request = ReadRequest();
    engine::ApplyEdits(request);
    if (engine::ShowMessage(ConfirmationText(request), engine::MessageIcon::Question,
                            engine::MessageButtons::OkCancel) != engine::MessageAnswer::Ok) {
        engine::DiscardEdits();
        return;
    }
    // Its read-back, on the same handle, already made the image the file again.
    if (!engine::WriteParameterBlocks()) return;
    engine::ShowMessage(engine::messages::EditDone, engine::MessageIcon::Information);
}

void FormCommands::Button4Click() {
    if (running_) return;
    view_.Close();
}

void FormCommands::Button5Click() {
    MenuItemClick(MenuItem::RestoreFromBackup);
}

void FormCommands::ChangeTCSpinEdit() {
    if (!engine::State.Located) return;
    // While a number is typed it may lie outside 1 to 21: then nothing is shown.
    if (const auto general = engine::GeneralValues(ReadField(NumberField::CSpinEdit4))) {
        ShowGeneral(general->Level, general->Experience, general->TotalNp);
    }
}

bool FormCommands::MenuItemEnabled(MenuItem item) const {
    if (!TakesFiles()) return false;
    return item == MenuItem::About || !engine::State.SaveFileName.empty();
}

void FormCommands::MenuItemClick(MenuItem item) {
    if (!MenuItemEnabled(item)) return;
    const RunningCommand command(*this);
    switch (item) {
        case MenuItem::RestoreFromBackup:
            RestoreFromBackup();
            return;
        case MenuItem::OpenBackupFolder:
            OpenBackupFolder();
            return;
        case MenuItem::About:
            engine::ShowMessage(Filled(engine::messages::AboutText,
                                       {VersionText(), engine::BackupHistoryFolderName}),
                                engine::MessageIcon::Information);
            return;
    }
}

namespace {

// A copy as the list shows it: when it was taken, its gold and HP, its marks.
std::string RowOf(const engine::RestorePoint& point) {
    std::string row = point.Gold && point.Hp
                          ? Filled(RestoreDialog.Row, {point.Taken, std::to_string(*point.Gold),
                                                       std::to_string(*point.Hp)})
                          : Filled(RestoreDialog.RowWithoutValues, {point.Taken});
    if (point.First) row += RestoreDialog.FirstMark;
    if (point.SameAsNow) row += RestoreDialog.SameAsNowMark;
    return row;
}

// The copy first chosen in the list: the refused copy, or else the newest
// that would change the save (after an edit, the save as it was before it).
std::size_t FirstChoice(const std::vector<engine::RestorePoint>& points,
                        const std::optional<std::string>& refusedCopy) {
    // The copies of one save differ in their folders' names alone.
    const auto folderOf = [](const std::string& path) {
        return engine::PathFromUtf8(path).lexically_normal().parent_path().filename();
    };
    if (refusedCopy) {
        for (std::size_t row = 0; row < points.size(); ++row) {
            if (folderOf(points[row].Path) == folderOf(*refusedCopy)) return row;
        }
    }
    for (std::size_t row = 0; row < points.size(); ++row) {
        if (!points[row].SameAsNow) return row;
    }
    return 0;
}

// Whether the copy still holds what the save holds, now that it was chosen:
// the game may have saved while the list was up.
bool StillSameAsNow(const std::string& save, const std::string& copy) {
    for (const engine::RestorePoint& point : engine::RestorePointsOf(save)) {
        if (point.Path == copy) return point.SameAsNow;
    }
    return false;
}

}  // namespace

std::string FormCommands::MenuSave() const {
    if (refusedCopy_) {
        if (std::optional<std::string> save = engine::SaveOfBackupCopy(*refusedCopy_)) return *save;
    }
    return engine::State.SaveFileName;
}

void FormCommands::RestoreFromBackup() {
    // Read now: the restore ends with a Select, which sets them anew.
    const std::string save = MenuSave();
    const std::optional<std::string> refusedCopy = refusedCopy_;
    const std::vector<engine::RestorePoint> points = engine::RestorePointsOf(save);
    if (points.empty()) {
        engine::ShowMessage(engine::messages::NoBackupCopies, engine::MessageIcon::Information);
        return;
    }
    std::vector<std::string> rows;
    for (const engine::RestorePoint& point : points)
        rows.push_back(RowOf(point));
    const std::optional<std::size_t> chosen =
        view_.ShowRestoreDialog(rows, FirstChoice(points, refusedCopy));
    if (!chosen || *chosen >= points.size()) return;
    const engine::RestorePoint& point = points[*chosen];
    if (point.SameAsNow && StillSameAsNow(save, point.Path)) {
        engine::ShowMessage(engine::messages::SameAsNow, engine::MessageIcon::Information);
        return;
    }
    if (engine::ShowMessage(
            Filled(engine::messages::ConfirmRestore, {engine::StoredFileName(save), point.Taken}),
            engine::MessageIcon::Question,
            engine::MessageButtons::OkCancel) != engine::MessageAnswer::Ok) {
        return;
    }
    engine::SystemError cause;
    switch (engine::RestoreFromCopy(save, point.Path, &cause)) {
        case engine::RestoreOutcome::SaveNotOpened:
            engine::ShowMessage(engine::WithCause(engine::messages::OpenFailed, cause),
                                engine::MessageIcon::Error);
            return;
        case engine::RestoreOutcome::SaveBeingWritten:
            engine::ShowMessage(engine::messages::SaveBeingWritten,
                                engine::MessageIcon::Exclamation);
            return;
        case engine::RestoreOutcome::Failed:
            engine::ShowMessage(engine::WithCause(engine::messages::RestoreFailed, cause),
                                engine::MessageIcon::Error);
            return;
        case engine::RestoreOutcome::Restored:
            break;
    }
    // The window then shows the restored values, and the .BAK is made anew.
    ClampFields();
    SelectChosen(save);
    engine::ShowMessage(engine::messages::Restored, engine::MessageIcon::Information);
}

void FormCommands::OpenBackupFolder() {
    const std::string save = MenuSave();
    if (!engine::HasBackupHistory(save)) {
        engine::ShowMessage(engine::messages::NoBackupFolder, engine::MessageIcon::Information);
        return;
    }
    if (!view_.OpenFolder(engine::BackupHistoryFolder(save))) {
        engine::ShowMessage(engine::messages::FolderNotShown, engine::MessageIcon::Error);
    }
}

bool FormCommands::CloseApp() {
    if (running_) return false;
    if (!released_) engine::FreeWorkAreas();
    released_ = true;
    return true;
}

}  // namespace editor
