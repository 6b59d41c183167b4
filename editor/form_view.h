// What the form's commands need of a window, and nothing more. Each
// platform's window implements it; the tests, the fuzz target and the
// benchmark implement it without a window. Texts and paths are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace editor {

enum class NumberField {
    CSpinEdit1,
    CSpinEdit2,
    CSpinEdit3,
    CSpinEdit4,
    CSpinEdit5,
    CSpinEdit6,
    CSpinEdit7
};
inline constexpr int NumberFieldCount = 7;

enum class TickBox { CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6 };
inline constexpr int TickBoxCount = 6;

// What the open dialog is shown with.
struct OpenDialogRequest {
    std::optional<std::string> InitialDir;  // the game's folder, when it is known
    std::string FileName;                   // the last chosen file, filled in; may be empty
};

// The form's menu: the window's system menu on Windows, its context menu on Linux.
enum class MenuItem { RestoreFromBackup, OpenBackupFolder, About };
inline constexpr int MenuItemCount = 3;

class FormView {
public:
    virtual ~FormView() = default;

    virtual std::string FieldText(NumberField field) = 0;
    // Raises the field's change notice exactly when the text differs from what it shows.
    virtual void SetFieldText(NumberField field, const std::string& text) = 0;
    virtual bool Ticked(TickBox box) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Modal; the chosen full path, or nothing when the user cancels.
    virtual std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& request) = 0;
    // Asks the window to close, which runs CloseApp like its own close box.
    virtual void Close() = 0;
    // Modal: the list of copies to go back to, one row each, with 戻す and
    // キャンセル, `selected` the row chosen at first; the row chosen, or
    // nothing when the user cancels.
    virtual std::optional<std::size_t> ShowRestoreDialog(const std::vector<std::string>& rows,
                                                         std::size_t selected) = 0;
    // 元に戻す can be pressed only while バックアップから戻す can be chosen.
    virtual void SetRestoreButtonEnabled(bool enabled) = 0;
    // The folder in the system's file manager; false when it could not be shown.
    virtual bool OpenFolder(const std::string& folder) = 0;
};

}  // namespace editor
