// What the form's commands need of a window, and nothing more. Each
// platform's window implements it; the tests, the fuzz target and the
// benchmark implement it without a window. Texts and paths are UTF-8.
#pragma once

#include <optional>
#include <string>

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
};

}  // namespace editor
