// The editor's one window: four commands, the tick boxes that enable each
// value and the number fields that show and take them.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "editor/form_commands.h"
#include "editor/form_view.h"

class QFileDialog;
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

public slots:
    void Button1Click();  // 選択: select a save file
    void Button2Click();  // 推奨: take the recommended values
    void Button3Click();  // 実行: write the ticked values
    void Button4Click();  // 終了: close
    void ChangeTCSpinEdit();

    // editor::FormView
    std::string FieldText(editor::NumberField field) override;
    void SetFieldText(editor::NumberField field, const std::string& text) override;
    bool Ticked(editor::TickBox box) override;
    void SetCaption(const std::string& caption) override;
    std::optional<std::string> ShowOpenDialog(const editor::OpenDialogRequest& request) override;
    void Close() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetUpOpenDialog(const std::optional<std::string>& initialDir);
    void SetUpWindowFont();
    void SetUpTickBoxFont();
    TCSpinEdit* Field(editor::NumberField field) const;

    std::unique_ptr<Ui::TForm1> ui;
    editor::FormCommands commands_{*this};
    bool centred_ = false;
    std::optional<std::string> dialogFolder_;
};

extern TForm1* Form1;
