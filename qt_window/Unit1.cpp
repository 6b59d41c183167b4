#include "qt_window/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "editor/form_layout.h"
#include "editor/window_program.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "qt_window/designer_form.h"
#include "qt_window/form_style.h"
#include "qt_window/open_dialog.h"
#include "qt_window/tcspinedit.h"

TForm1* Form1 = nullptr;

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt's codes of the digit keys are the digits' own.
Qt::Key ShortcutKeyOf(editor::TickBox box) {
    return static_cast<Qt::Key>(editor::ShortcutDigitOf(box));
}

// The first of the dropped files, when it is one on this machine; the rest are ignored.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    // The window's font first, so that the controls are laid out in it from the start.
    SetUpWindowFont();
    ui->setupUi(this);
    setWindowTitle(Text(editor::FormLayout.Caption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(editor::FormLayout.ClientWidth, editor::FormLayout.ClientHeight);
    SetUpTickBoxFont();
    FitControlsToStyle(*this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ui->CSpinEdit4, &TCSpinEdit::Change, this, &TForm1::ChangeTCSpinEdit);
    SetUpKeyboard();
    SetUpMenu();
    setAcceptDrops(true);

    commands_.Start();
}

TForm1::~TForm1() = default;

void TForm1::SetUpWindowFont() {
    const QFont windowFont = WindowFont();
    setFont(windowFont);
    // Also the program's default, so that no other font is loaded for the
    // line edits' first layout, the message boxes or the file dialog.
    QApplication::setFont(windowFont);
}

void TForm1::SetUpTickBoxFont() {
    const QFont tickBoxFont = TickBoxFont();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{ui->CheckBox1, ui->CheckBox2, ui->CheckBox3, ui->CheckBox4,
                                         ui->CheckBox5, ui->CheckBox6, ui->Label1}) {
        widget->setFont(tickBoxFont);
    }
}

void TForm1::SetUpKeyboard() {
    for (int index = 0; index < editor::TickBoxCount; ++index) {
        const auto box = static_cast<editor::TickBox>(index);
        Tick(box)->setToolTip(
            QKeySequence(Qt::ALT | ShortcutKeyOf(box)).toString(QKeySequence::NativeText));
    }
    // Every key pressed in the window passes here first.
    QApplication::instance()->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this) return false;
    // The focus is drawn once the keyboard is used, as Windows draws it.
    if (!testAttribute(Qt::WA_KeyboardFocusChange)) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focused = focusWidget()) focused->update();
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    return ToggleTickBox(key) || PressFocusedButton(widget, key);
}

bool TForm1::ToggleTickBox(const QKeyEvent& key) {
    // The main keys' digits only, as on Windows, where Alt and the keypad type a character.
    if (key.modifiers() != Qt::AltModifier) return false;
    for (int index = 0; index < editor::TickBoxCount; ++index) {
        const auto box = static_cast<editor::TickBox>(index);
        if (key.key() != ShortcutKeyOf(box)) continue;
        // Where the focus is: the boxes take no tab stop.
        Tick(box)->click();
        return true;
    }
    return false;
}

bool TForm1::PressFocusedButton(QWidget* widget, const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button == nullptr || !button->hasFocus() || !button->isEnabled()) return false;
    button->click();
    return true;
}

bool TForm1::SelectFile(const QString& path) {
    return commands_.SelectFile(path.toStdString());
}

void TForm1::SelectStartUpFile(const std::string& path) {
    // Not through a QString: a name that is not UTF-8 would not come back.
    QTimer::singleShot(0, this, [this, path] { commands_.SelectFile(path); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (commands_.TakesFiles() && !DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty() || !commands_.TakesFiles()) return;
    event->acceptProposedAction();
    // After the drop has ended, so that the program it came from is not held
    // up by the messages Select may show.
    QTimer::singleShot(0, this, [this, path] { SelectFile(path); });
}

QFileDialog* TForm1::OpenDialog() {
    if (OpenDialog1 == nullptr)
        SetUpOpenDialog(dialogFolder_ ? dialogFolder_ : commands_.GameFolder());
    return OpenDialog1;
}

void TForm1::SetUpOpenDialog(const std::optional<std::string>& initialDir) {
    const QString pattern = Text(editor::OpenDialog1.FilterPattern);
    OpenDialog1 = new QFileDialog(this, Text(editor::OpenDialog1.Title));
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // Qt's own dialog, so that it looks and behaves the same on every desktop.
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    FitOpenDialog(*OpenDialog1);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
    OpenDialog1->setNameFilter(Text(editor::OpenDialog1.FilterName) + QStringLiteral(" (") +
                               pattern + u')');
    OpenDialog1->setDefaultSuffix(Text(editor::OpenDialog1.DefaultExtension));
    // Names match without regard to case, as on the game's own platform.
    OpenDialog1->setFilter(OpenDialog1->filter() & ~QDir::CaseSensitive);
    // Qt takes a filter's pattern only when it is ASCII: hand the Japanese one to the model.
    if (auto* files = OpenDialog1->findChild<QFileSystemModel*>()) {
        auto usePattern = [files, pattern] { files->setNameFilters({pattern}); };
        usePattern();
        connect(OpenDialog1, &QFileDialog::filterSelected, files, usePattern);
    }
    if (initialDir) OpenDialog1->setDirectory(QString::fromStdString(*initialDir));
}

void TForm1::showEvent(QShowEvent* event) {
    if (!centred_ && screen() != nullptr) {
        const QRect work = screen()->availableGeometry();
        const editor::ScreenPoint origin =
            editor::CentredIn({work.x(), work.y(), work.width(), work.height()}, width(), height());
        move(origin.Left, origin.Top);
        centred_ = true;
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!commands_.CloseApp()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

TCSpinEdit* TForm1::Field(editor::NumberField field) const {
    TCSpinEdit* const fields[] = {ui->CSpinEdit1, ui->CSpinEdit2, ui->CSpinEdit3, ui->CSpinEdit4,
                                  ui->CSpinEdit5, ui->CSpinEdit6, ui->CSpinEdit7};
    return fields[static_cast<int>(field)];
}

std::string TForm1::FieldText(editor::NumberField field) {
    return Field(field)->text().toStdString();
}

void TForm1::SetFieldText(editor::NumberField field, const std::string& text) {
    Field(field)->SetText(text);
}

QCheckBox* TForm1::Tick(editor::TickBox box) const {
    QCheckBox* const boxes[] = {ui->CheckBox1, ui->CheckBox2, ui->CheckBox3,
                                ui->CheckBox4, ui->CheckBox5, ui->CheckBox6};
    return boxes[static_cast<int>(box)];
}

bool TForm1::Ticked(editor::TickBox box) {
    return Tick(box)->isChecked();
}

void TForm1::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

std::optional<std::string> TForm1::ShowOpenDialog(const editor::OpenDialogRequest& request) {
    QFileDialog* dialog = OpenDialog();
    if (!request.FileName.empty()) dialog->selectFile(QString::fromStdString(request.FileName));
    const bool chosen = dialog->exec() == QDialog::Accepted;
    const std::string path = dialog->selectedFiles().value(0).toStdString();
    // The next Select gets a dialog of its own, which lists the folder as it is
    // then; this one goes now, and the name list it may still show goes with it.
    dialogFolder_ = dialog->directory().absolutePath().toStdString();
    delete dialog;
    OpenDialog1 = nullptr;
    if (!chosen) return std::nullopt;
    return path;
}

void TForm1::Close() {
    close();
}

void TForm1::Button1Click() {
    commands_.Button1Click();
}
void TForm1::Button2Click() {
    commands_.Button2Click();
}
void TForm1::Button3Click() {
    commands_.Button3Click();
}
void TForm1::Button4Click() {
    commands_.Button4Click();
}
void TForm1::Button5Click() {
    commands_.Button5Click();
}
void TForm1::ChangeTCSpinEdit() {
    commands_.ChangeTCSpinEdit();
}
