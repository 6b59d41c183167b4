// The form's menu and what it opens: a context menu on the form, the list of
// the history's copies, and the history folder in the file manager.
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/form_layout.h"
#include "qt_window/Unit1.h"

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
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

std::optional<std::size_t> TForm1::ShowRestoreDialog(const std::vector<std::string>& rows) {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RestoreDialog"));
    dialog.setWindowTitle(Text(editor::RestoreDialog.Title));
    auto* list = new QListWidget(&dialog);
    for (const std::string& row : rows)
        list->addItem(QString::fromStdString(row));
    list->setCurrentRow(0);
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
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}
