#include "editor/form_commands.h"

#include <cstdlib>
#include <filesystem>

#include "editor/edit_confirmation.h"
#include "editor/form_layout.h"
#include "editor/game_folder.h"
#include "editor/number_field.h"
#include "engine/backup_history.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/stored_name.h"

namespace editor {

namespace {

constexpr std::string_view CaptionSeparator = " - ";

engine::Word16 Word(int value) {
    return static_cast<engine::Word16>(value);
}

// Marks a command as running for as long as it lasts.
class RunningCommand {
public:
    explicit RunningCommand(bool& running) : running_(running), entered_(!running) {
        running_ = true;
    }
    ~RunningCommand() {
        if (entered_) running_ = false;
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    // False when another command was already running: this one must not start.
    bool Entered() const { return entered_; }

private:
    bool& running_;
    bool entered_;
};

}  // namespace

bool FormCommands::Construct(std::optional<std::string> gameFolder) {
    gameFolder_ = std::move(gameFolder);
    if (!engine::AllocateWorkAreas()) {
        engine::ShowMessage(engine::messages::WorkAreaFailed, engine::MessageIcon::Error);
        engine::FreeWorkAreas();
        released_ = true;
        return false;
    }
    engine::State.Located = false;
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
    const RunningCommand command(running_);
    if (!command.Entered()) return;
    ClampFields();
    const std::optional<std::string> chosen =
        view_.ShowOpenDialog({gameFolder_, engine::State.SaveFileName});
    if (!chosen) return;
    SelectChosen(*chosen);
}

bool FormCommands::SelectFile(const std::string& path) {
    if (path.empty() || !TakesFiles()) return false;
    const RunningCommand command(running_);
    ClampFields();
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(engine::PathFromUtf8(path), error);
    SelectChosen(error ? path : engine::Utf8FromPath(absolute));
    return true;
}

void FormCommands::SelectChosen(const std::string& path) {
    engine::SetSaveFileName(path);
    view_.SetCaption(std::string(FormLayout.Caption) + std::string(CaptionSeparator) +
                     engine::StoredFileName(path));
    // A copy in the history is what the player goes back to: never edited.
    if (engine::IsInBackupHistory(path)) {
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
    const RunningCommand command(running_);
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
    const RunningCommand command(running_);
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
    // Read before the question, so that it lists exactly what will be written.
    const engine::EditRequest request = ReadRequest();
    if (engine::ShowMessage(ConfirmationText(request), engine::MessageIcon::Question,
                            engine::MessageButtons::OkCancel) != engine::MessageAnswer::Ok) {
        return;
    }
    engine::ApplyEdits(request);
    if (!engine::WriteParameterBlocks()) return;
    engine::ReopenSaveFile();
    engine::ShowMessage(engine::messages::EditDone, engine::MessageIcon::Information);
}

void FormCommands::Button4Click() {
    if (running_) return;
    view_.Close();
}

void FormCommands::ChangeTCSpinEdit() {
    if (!engine::State.Located) return;
    // While a number is typed it may lie outside 1 to 21: then nothing is shown.
    if (const auto general = engine::GeneralValues(ReadField(NumberField::CSpinEdit4))) {
        ShowGeneral(general->Level, general->Experience, general->TotalNp);
    }
}

bool FormCommands::CloseApp() {
    if (running_) return false;
    if (!released_) engine::FreeWorkAreas();
    released_ = true;
    return true;
}

}  // namespace editor
