// The editor's one window on Windows, built from editor::Controls with the
// platform's own controls. It shows and forwards: every event goes to
// editor::FormCommands, which holds the command steps.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/form_commands.h"
#include "editor/form_layout.h"
#include "editor/form_view.h"
#include "win32_window/tcspinedit.h"

class TForm1 : public editor::FormView {
public:
    // Builds the window (hidden) and its controls, then the commands'
    // construction. Without work areas the process ends with
    // editor::WorkAreaFailedExitStatus before the window is ever shown.
    TForm1();
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return window_; }
    UINT Dpi() const { return dpi_; }
    win32_window::TCSpinEdit& Field(editor::NumberField field);
    // A file named at start-up, taken as a file picked in the open dialog.
    bool SelectFile(const std::string& path);

    // editor::FormView
    std::string FieldText(editor::NumberField field) override;
    void SetFieldText(editor::NumberField field, const std::string& text) override;
    bool Ticked(editor::TickBox box) override;
    void SetCaption(const std::string& caption) override;
    std::optional<std::string> ShowOpenDialog(const editor::OpenDialogRequest& request) override;
    void Close() override;
    std::optional<std::size_t> ShowRestoreDialog(const std::vector<std::string>& rows,
                                                 std::size_t selected) override;
    bool OpenFolder(const std::string& folder) override;
    void SetRestoreButtonEnabled(bool enabled) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // Places, sizes and fonts for `dpi`; the window keeps its position.
    void ApplyDpi(UINT dpi);
    void Command(int id, int notification);
    LRESULT Notify(const NMHDR& header);
    void CentreOnWorkArea();
    // The form's menu, above the system menu's own items.
    void SetUpMenu();
    void UpdateMenu(HMENU menu);
    // True when the system-menu command was one of the form's items.
    bool ChooseMenuItem(WPARAM command);
    // The form's items alone, at a WM_CONTEXTMENU's point (-1, -1 from the
    // keyboard); false for one on the frame, which the system menu answers.
    bool ShowContextMenu(LPARAM at);
    // The window and the fonts.
    void Release();

    HWND window_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT windowFont_ = nullptr;
    HFONT tickBoxFont_ = nullptr;
    std::array<HWND, editor::Controls.size()> controls_{};
    std::array<win32_window::TCSpinEdit, editor::NumberFieldCount> fields_;
    bool centred_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the form lost it
    bool restoreButtonHadFocus_ = false;
    editor::FormCommands commands_{*this};
};

extern TForm1* Form1;

// The engine's messages as boxes owned by Form1 (none before it stands, when
// the window is not shown yet): while one is open the form takes no input.
void InstallFormMessageBoxes();
