// The form's menu and what it opens: a context menu on the form, the list of
// the history's copies, and the history folder in the file manager.
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/form_layout.h"
#include "qt_window/Unit1.h"
#include "qt_window/designer_form.h"

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The desktop's own opener, which hands a folder to the file manager and
// says by its exit status whether one took it.
const QString FolderOpener = QStringLiteral("xdg-open");
// A file manager it starts and waits for is taken by then.
constexpr int FolderOpenerWait = 3000;  // milliseconds

// A folder as a URL of the file system's bytes, whatever their encoding:
// each byte outside ASCII's unreserved ones is percent-encoded as it is.
QUrl FolderUrl(const std::string& folder) {
    return QUrl::fromEncoded(
        QByteArrayLiteral("file://") + QByteArray::fromStdString(folder).toPercentEncoding("/"),
        QUrl::StrictMode);
}

}  // namespace

void TForm1::SetUpMenu() {
    // The Menu key and a right-click reach the form as a context-menu event;
    // Shift+F10, the other key for it on Windows, does not on every desktop.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(shiftF10, &QShortcut::activated, this,
            [this] { ShowFormMenu(mapToGlobal(QPoint(0, 0))); });
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    ShowFormMenu(event->globalPos());
}

void TForm1::ShowFormMenu(const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("FormMenu"));
    for (int index = 0; index < editor::MenuItemCount; ++index) {
        const auto item = static_cast<editor::MenuItem>(index);
        QAction* action = menu.addAction(Text(editor::MenuText(item)));
        action->setEnabled(commands_.MenuItemEnabled(item));
        action->setData(index);
    }
    const QAction* chosen = menu.exec(at);
    if (chosen != nullptr)
        commands_.MenuItemClick(static_cast<editor::MenuItem>(chosen->data().toInt()));
}

std::optional<std::size_t> TForm1::ShowRestoreDialog(const std::vector<std::string>& rows,
                                                     std::size_t selected) {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RestoreDialog"));
    dialog.setWindowTitle(Text(editor::RestoreDialog.Title));
    auto* list = new QListWidget(&dialog);
    for (const std::string& row : rows)
        list->addItem(QString::fromStdString(row));
    list->setCurrentRow(static_cast<int>(selected));
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* restore =
        buttons->addButton(Text(editor::RestoreDialog.RestoreButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(editor::RestoreDialog.CancelButton), QDialogButtonBox::RejectRole);
    restore->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus();
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return static_cast<std::size_t>(list->currentRow());
}

bool TForm1::OpenFolder(const std::string& folder) {
    // Not QDesktopServices, which starts the opener and never hears whether it failed.
    auto* opener = new QProcess;
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError) {
        if (opener->state() == QProcess::NotRunning) opener->deleteLater();
    });
    opener->start(FolderOpener, {QString::fromLatin1(FolderUrl(folder).toEncoded())});
    if (!opener->waitForStarted()) return false;
    // Still running by then: a file manager it waits for has the folder.
    // The opener goes on by itself (a QProcess destroyed would end it).
    if (!opener->waitForFinished(FolderOpenerWait)) return true;
    return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

void TForm1::SetRestoreButtonEnabled(bool enabled) {
    QPushButton* button = ui->Button5;
    // Disabling it moves the focus on; it comes back when the button does.
    if (!enabled && button->hasFocus()) restoreButtonHadFocus_ = true;
    button->setEnabled(enabled);
    if (enabled && restoreButtonHadFocus_) {
        restoreButtonHadFocus_ = false;
        button->setFocus();
    }
}
