#include "qt_window/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QFontDatabase>
#include <QScreen>
#include <cstdlib>

#include "qt_window/game_folder.h"
#include "engine/message_box.h"
#include "engine/messages.h"

// The generated form names its widget parameter after the form object.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_Unit1.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

TForm1* Form1 = nullptr;

namespace {

const QString CaptionSeparator = QStringLiteral(" - ");
const QString DialogTitle = QStringLiteral("セーブファイル選択");
const QString SaveFileKind = QStringLiteral("ヌビラカ セーブファイル");
const QString SaveFilePattern = QStringLiteral("ヌビラカS?.QXD");
const QString DefaultSuffix = QStringLiteral("QXD");

const QString WindowFontFamily = QStringLiteral("ＭＳ Ｐゴシック");
const QString TickBoxFontFamily = QStringLiteral("ＭＳ ゴシック");
const QString WindowFontStandIn = QStringLiteral("IPAPGothic");
const QString TickBoxFontStandIn = QStringLiteral("IPAGothic");
constexpr int FontPixelSize = 12;

// The Windows font where it is installed, otherwise its IPA stand-in, which
// has the same metrics. The installed one is named first: a family the font
// database lacks costs a search for fallbacks whenever a font is first loaded.
QFont FormFont(const QString& family, const QString& standIn) {
    QFont font;
    font.setFamilies(QFontDatabase::hasFamily(family) ? QStringList{family}
                                                      : QStringList{standIn, family});
    font.setPixelSize(FontPixelSize);
    return font;
}

constexpr int ClientWidth = 305;
constexpr int ClientHeight = 213;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    // The window's font first, so that the controls are laid out in it from the start.
    SetUpWindowFont();
    ui->setupUi(this);
    setWindowTitle(Text(engine::messages::Title));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ClientWidth, ClientHeight);
    SetUpTickBoxFont();
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->CSpinEdit4, &TCSpinEdit::Change, this, &TForm1::ChangeTCSpinEdit);

    gameFolder_ = GameFolder();
    if (!engine::AllocateWorkAreas()) {
        engine::ShowMessage(engine::messages::WorkAreaFailed, engine::MessageIcon::Error);
        engine::FreeWorkAreas();
        std::exit(1);
    }
    engine::State.Located = false;
}

TForm1::~TForm1() = default;

void TForm1::SetUpWindowFont() {
    const QFont windowFont = FormFont(WindowFontFamily, WindowFontStandIn);
    setFont(windowFont);
    // Also the program's default, so that no other font is loaded for the
    // line edits' first layout, the message boxes or the file dialog.
    QApplication::setFont(windowFont);
}

void TForm1::SetUpTickBoxFont() {
    const QFont tickBoxFont = FormFont(TickBoxFontFamily, TickBoxFontStandIn);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4,
                                         ui->CheckBox5, ui->CheckBox6, ui->Label1}) {
        widget->setFont(tickBoxFont);
    }
}

QFileDialog* TForm1::OpenDialog() {
    if (OpenDialog1 == nullptr) SetUpOpenDialog();
    return OpenDialog1;
}

void TForm1::SetUpOpenDialog() {
    OpenDialog1 = new QFileDialog(this, DialogTitle);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // Qt's own dialog, so that it looks and behaves the same on every desktop.
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    OpenDialog1->setNameFilter(SaveFileKind + QStringLiteral(" (") + SaveFilePattern + u')');
    OpenDialog1->setDefaultSuffix(DefaultSuffix);
    // Names match without regard to case, as on the game's own platform.
    OpenDialog1->setFilter(OpenDialog1->filter() & ~QDir::CaseSensitive);
    // Qt takes a filter's pattern only when it is ASCII: hand the Japanese one to the model.
    if (auto* files = OpenDialog1->findChild<QFileSystemModel*>()) {
        auto usePattern = [files] { files->setNameFilters({SaveFilePattern}); };
        usePattern();
        connect(OpenDialog1, &QFileDialog::filterSelected, files, usePattern);
    }
    if (gameFolder_) OpenDialog1->setDirectory(*gameFolder_);
}

void TForm1::showEvent(QShowEvent* event) {
    if (!centred_ && screen() != nullptr) {
        move(screen()->availableGeometry().center() - rect().center());
        centred_ = true;
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    CloseApp();
    QWidget::closeEvent(event);
}

void TForm1::CloseApp() {
    engine::FreeWorkAreas();
}

void TForm1::ClampFields() {
    for (TCSpinEdit* field : {ui->CSpinEdit1, ui->CSpinEdit2, ui->CSpinEdit3, ui->CSpinEdit4,
                              ui->CSpinEdit5, ui->CSpinEdit6, ui->CSpinEdit7}) {
        field->Clamp();
    }
}

void TForm1::ShowGeneral(const engine::GeneralParameters& general) {
    ui->CSpinEdit5->SetValue(general.Level);
    ui->CSpinEdit6->SetValue(general.Experience);
    ui->CSpinEdit7->SetValue(general.TotalNp);
}

engine::EditRequest TForm1::ReadEditRequest() {
    auto word = [](TCSpinEdit* field) { return static_cast<engine::Word16>(field->Value()); };
    engine::EditRequest request;
    request.Gold = word(ui->CSpinEdit1);
    request.Hp = word(ui->CSpinEdit2);
    request.Cards = word(ui->CSpinEdit3);
    request.General = ui->CSpinEdit4->Value();
    request.Level = word(ui->CSpinEdit5);
    request.Experience = word(ui->CSpinEdit6);
    request.TotalNp = word(ui->CSpinEdit7);
    request.GoldTicked = ui->CheckBox1->isChecked();
    request.HpTicked = ui->CheckBox2->isChecked();
    request.CardsTicked = ui->CheckBox3->isChecked();
    request.LevelTicked = ui->CheckBox4->isChecked();
    request.ExperienceTicked = ui->CheckBox5->isChecked();
    request.TotalNpTicked = ui->CheckBox6->isChecked();
    return request;
}

void TForm1::Button1Click() {
    ClampFields();
    QFileDialog* dialog = OpenDialog();
    if (!engine::State.SaveFileName.empty()) {
        dialog->selectFile(QString::fromStdString(engine::State.SaveFileName));
    }
    if (dialog->exec() != QDialog::Accepted) return;
    const QString chosen = dialog->selectedFiles().value(0);
    engine::SetSaveFileName(chosen.toStdString());
    setWindowTitle(Text(engine::messages::Title) + CaptionSeparator + QFileInfo(chosen).fileName());
    if (!engine::ReadSaveImage()) return;
    engine::LocateBlocks();
    if (!engine::State.Located) {
        engine::ShowMessage(engine::messages::SearchFailed, engine::MessageIcon::Error);
        return;
    }
    if (const auto values = engine::LoadParameterBlocks(ui->CSpinEdit4->Value())) {
        ui->CSpinEdit1->SetValue(values->Gold);
        ui->CSpinEdit2->SetValue(values->Hp);
        if (values->General) ShowGeneral(*values->General);
    }
    if (engine::State.Located) engine::MakeBackup();
}

void TForm1::Button2Click() {
    ui->CSpinEdit1->SetValue(65535);
    ui->CSpinEdit2->SetValue(999);
    ui->CSpinEdit3->SetValue(50);
    ui->CSpinEdit6->SetValue(65535);
}

void TForm1::Button3Click() {
    ClampFields();
    if (engine::State.SaveFileName.empty()) {
        engine::ShowMessage(engine::messages::NoFileSelected, engine::MessageIcon::Exclamation);
        return;
    }
    if (!engine::State.Located) {
        engine::ShowMessage(engine::messages::NotLocated, engine::MessageIcon::Exclamation);
        return;
    }
    if (engine::ShowMessage(engine::messages::ConfirmEdit, engine::MessageIcon::Question,
                            engine::MessageButtons::OkCancel) != engine::MessageAnswer::Ok) {
        return;
    }
    engine::ApplyEdits(ReadEditRequest());
    if (!engine::WriteParameterBlocks()) return;
    engine::ReadSaveImage();
    engine::ShowMessage(engine::messages::EditDone, engine::MessageIcon::Information);
}

void TForm1::Button4Click() {
    close();
}

void TForm1::ChangeTCSpinEdit() {
    if (!engine::State.Located) return;
    // While a number is typed it may lie outside 1 to 21: then nothing is shown.
    if (const auto general = engine::GeneralValues(ui->CSpinEdit4->Value())) {
        ShowGeneral(*general);
    }
}
