#include "qt_window/open_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// The file model formats sizes and dates in the session's locale and names a
// folder's type in a text Qt's Japanese translation lacks; this listing
// formats them in the program's own locale instead.
class Listing : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
            case SizeColumn:
                if (files->isDir(source)) break;
                return QLocale().formattedDataSize(files->size(source));
            case TypeColumn:
                if (files->isDir(source) && !folderType_.isEmpty()) return folderType_;
                break;
            case DateColumn:
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            default:
                break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // A file's type is its MIME type's comment in the program's locale; a folder's too.
    const QString folderType_ =
        QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
};

}  // namespace

void FitOpenDialog(QFileDialog& dialog) {
    dialog.setProxyModel(new Listing(&dialog));
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        for (const int column : {SizeColumn, TypeColumn, DateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The side bar as wide as its widest place.
    if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        sidebar->setMinimumWidth(sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth());
    }
}
