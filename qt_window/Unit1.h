// The editor's one window: four commands, the tick boxes that enable each
// value and the number fields that show and take them.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "engine/save_engine.h"

class QFileDialog;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The file dialog, made on first use: it costs more than the rest of the
    // window to build, and many sessions start from the folder it opened last.
    QFileDialog* OpenDialog();
    QFileDialog* OpenDialog1 = nullptr;

public slots:
    void Button1Click();  // 選択: select a save file
    void Button2Click();  // 推奨: take the recommended values
    void Button3Click();  // 実行: write the ticked values
    void Button4Click();  // 終了: close
    void ChangeTCSpinEdit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CloseApp();
    void SetUpOpenDialog();
    void SetUpWindowFont();
    void SetUpTickBoxFont();
    void ClampFields();
    void ShowGeneral(const engine::GeneralParameters& general);
    engine::EditRequest ReadEditRequest();

    std::unique_ptr<Ui::TForm1> ui;
    std::optional<QString> gameFolder_;
    bool centred_ = false;
};

extern TForm1* Form1;
