// The editor's one window: four commands, the tick boxes that enable each
// value and the number fields that show and take them.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/form_commands.h"
#include "editor/form_view.h"

class QCheckBox;
class QContextMenuEvent;
class QPoint;
class QFileDialog;
class QKeyEvent;
namespace Ui {
class TForm1;
}

class TCSpinEdit;

class TForm1 : public QWidget, public editor::FormView {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The file dialog of the next Select, made on first use: it costs more than
    // the rest of the window to build. Each Select's dialog starts in the folder
    // the previous one was left in.
    QFileDialog* OpenDialog();
    QFileDialog* OpenDialog1 = nullptr;

    // A file dropped on the window or named at start-up, taken as a file
    // picked in the open dialog. False when refused: a command is running.
    bool SelectFile(const QString& path);
    // The first argument after the program's name, once the window is shown:
    // its bytes as given, which are the file system's, whether UTF-8 or not.
    void SelectStartUpFile(const std::string& path);

public slots:
    void Button1Click();  // 選択: select a save file
    void Button2Click();  // 推奨: take the recommended values
    void Button3Click();  // 実行: write the ticked values
    void Button4Click();  // 終了: close
    void Button5Click();  // 元に戻す: back to a copy in the history
    void ChangeTCSpinEdit();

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

    // The form's menu at `at`, a point on the screen.
    void ShowFormMenu(const QPoint& at);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpOpenDialog(const std::optional<std::string>& initialDir);
    void SetUpWindowFont();
    void SetUpTickBoxFont();
    void SetUpKeyboard();
    void SetUpMenu();
    // Alt and a digit toggle a tick box.
    bool ToggleTickBox(const QKeyEvent& key);
    // Return or keypad Enter on a focused button presses it, as on Windows.
    bool PressFocusedButton(QWidget* widget, const QKeyEvent& key);
    TCSpinEdit* Field(editor::NumberField field) const;
    QCheckBox* Tick(editor::TickBox box) const;

    std::unique_ptr<Ui::TForm1> ui;
    editor::FormCommands commands_{*this};
    bool centred_ = false;
    bool restoreButtonHadFocus_ = false;
    std::optional<std::string> dialogFolder_;
};

extern TForm1* Form1;
