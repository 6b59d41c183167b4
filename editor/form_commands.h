// The window's handlers, step by step, over the engine and a FormView. Both
// platforms' windows call these and do nothing of their own.
#pragma once

#include <optional>
#include <string>

#include "editor/form_view.h"
#include "engine/save_engine.h"

namespace editor {

// The recommended values of 推奨.
inline constexpr int RecommendedGold = 65535;
inline constexpr int RecommendedHp = 999;
inline constexpr int RecommendedCards = 50;
inline constexpr int RecommendedExperience = 65535;

inline constexpr int WorkAreaFailedExitStatus = 1;

// Alt and a digit toggle a tick box, which takes no tab stop, from the
// keyboard: '1' to '6' for CheckBox1 to CheckBox6, on the main keys only
// (Alt and the keypad's digits type a character on Windows).
constexpr char ShortcutDigitOf(TickBox box) {
    return static_cast<char>('1' + static_cast<int>(box));
}

class FormCommands {
public:
    explicit FormCommands(FormView& view) : view_(view) {}

    // TForm1's construction once its controls stand: the game's folder
    // (read once, here), the work areas, Located := false. False when the
    // work areas could not be had: the message was shown and what was had is
    // released; the window then ends the process with WorkAreaFailedExitStatus.
    bool Construct(std::optional<std::string> gameFolder);
    // The same with the game's folder from the platform's store, as the
    // window starts; ends the process when the work areas could not be had.
    void Start();

    void Button1Click();  // 選択
    void Button2Click();  // 推奨
    void Button3Click();  // 実行
    void Button4Click();  // 終了
    void Button5Click();  // 元に戻す: the menu's バックアップから戻す
    void ChangeTCSpinEdit();

    // A file named outside the open dialog, dropped on the window or given at
    // start-up: Select as if the dialog had returned this path (made
    // absolute), with the same steps and messages. False, and nothing done,
    // while a command, its dialog or its box is up, once the form closed, or
    // for an empty name.
    bool SelectFile(const std::string& path);
    // Whether SelectFile would take a file now.
    bool TakesFiles() const { return !running_ && !released_; }

    // The form's menu: whether an item can be chosen now (no command, dialog
    // or box up; a save picked, but for バージョン情報), and choosing it.
    bool MenuItemEnabled(MenuItem item) const;
    void MenuItemClick(MenuItem item);

    // OnClose. False while a command is running: the close is then refused,
    // so that the work areas are never released under it.
    bool CloseApp();

    // A number field's value as a command reads it; an unreadable text
    // reads as the minimum, which is put back into the field.
    int ReadField(NumberField field);
    void SetField(NumberField field, int value);

    const std::optional<std::string>& GameFolder() const { return gameFolder_; }

private:
    class RunningCommand;
    // 元に戻す as the menu's item stands now.
    void ShowRestoreButtonState();
    // The save the menu acts on: after a copy in the history was refused,
    // the save it belongs to.
    std::string MenuSave() const;
    void ClampFields();
    // Execute's request from the fields and ticks, once they are clamped.
    engine::EditRequest ReadRequest();
    // Select from the chosen file's name on.
    void SelectChosen(const std::string& path);
    void ShowGeneral(int level, int experience, int totalNp);
    void RestoreFromBackup();
    void OpenBackupFolder();

    FormView& view_;
    std::optional<std::string> gameFolder_;
    bool running_ = false;
    bool released_ = false;
    // The copy in the history the last Select refused, if it was one.
    std::optional<std::string> refusedCopy_;
};

}  // namespace editor
