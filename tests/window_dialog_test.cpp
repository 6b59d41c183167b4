// The open dialog as a player outside a Japanese locale meets it: its texts,
// dates and types, its columns, its listing at each Select and its popups.
// Run under LANG=C.UTF-8.
#include <QAbstractButton>
#include <QApplication>
#include <QCompleter>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>

#include "engine/save_engine.h"
#include "fixture/save_fixture.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"
#include "tests/modal_driver.h"
#include "tests/screenshot.h"
#include "tests/window_fixture.h"
#include "tests/window_suite.h"

using fixture::SaveFixture;

namespace {

enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// A text a player reads as Japanese: no Latin word in it, once the mnemonic
// "(&O)" of a button is taken out.
bool ReadsAsJapanese(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&?[A-Z]\\)|&")));
    return !text.trimmed().isEmpty() &&
           !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

QDateTime At(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

}  // namespace

class WindowDialogTest : public WindowFixture {
    Q_OBJECT

private:
    QString savePath;

    static QTreeView* List(QFileDialog* dialog) {
        return dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    }
    // The text the list shows for a name in a column, once the folder is read.
    static QString Shown(QFileDialog* dialog, const QString& name, int column) {
        QTreeView* view = List(dialog);
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, NameColumn, view->rootIndex());
            if (index.data().toString() == name)
                return model->index(row, column, view->rootIndex()).data().toString();
        }
        return QString();
    }
    static bool Listed(QFileDialog* dialog, const QString& name) {
        return QTest::qWaitFor(
            [&] {
                return !Shown(dialog, name, TypeColumn).isEmpty() &&
                       !Shown(dialog, name, DateColumn).isEmpty();
            },
            5000);
    }
    // The first dialog starts in the test's folder; each later one where the last was left.
    void StartInTheFolder() { form->OpenDialog()->setDirectory(dir->path()); }
    static void SetTime(const QString& path, const QDateTime& time) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

private slots:
    void init() {
        StartEngineAndFolder();
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("セーブ置き場")));
        savePath = dir->filePath(QStringLiteral("ヌビラカSA.QXD"));
        SaveFixture::Standard().WriteTo(savePath.toStdString());
        SetTime(savePath, At(2026, 12, 20, 8, 21));
        ShowForm();
    }
    void cleanup() { CloseForm(); }

    void theSessionIsNotJapanese() {
        // Every test here means something only outside a Japanese locale.
        QVERIFY2(QLocale::system().language() != QLocale::Japanese,
                 qPrintable(QLocale::system().name()));
    }

    void everyTextDateAndTypeIsJapanese() {
        StartInTheFolder();
        QStringList texts;
        QString date, folderType, fileType;
        driver->Inspect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Closed whatever a check finds, so that a failure ends the test instead of hanging it.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible()) dialog->reject();
            });
            QVERIFY(Listed(dialog, QStringLiteral("ヌビラカSA.QXD")));
            QVERIFY(Listed(dialog, QStringLiteral("セーブ置き場")));
            SaveScreenshot(*dialog, QStringLiteral("open-dialog"));
            date = Shown(dialog, QStringLiteral("ヌビラカSA.QXD"), DateColumn);
            fileType = Shown(dialog, QStringLiteral("ヌビラカSA.QXD"), TypeColumn);
            folderType = Shown(dialog, QStringLiteral("セーブ置き場"), TypeColumn);
            QHeaderView* header = List(dialog)->header();
            for (int column = 0; column < header->count(); ++column)
                texts << header->model()->headerData(column, Qt::Horizontal).toString();
            for (auto* label : dialog->findChildren<QLabel*>())
                if (label->isVisible()) texts << label->text();
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->isVisible()) texts << button->text();
            for (auto* button : dialog->findChildren<QToolButton*>())
                if (button->isVisible()) texts << button->toolTip();
            // The side bar's first place is the computer, named by Qt.
            auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            texts << sidebar->model()->index(0, 0).data().toString();
            dialog->reject();
        });
        Click("Button1");
        for (const QString& text : texts)
            QVERIFY2(ReadsAsJapanese(text), qPrintable(text));
        QCOMPARE(date, QStringLiteral("2026/12/20 8:21"));
        // The types as the MIME database's Japanese names them, which its
        // releases word differently (フォルダー, フォルダ).
        const QMimeDatabase types;
        const QString folder = types.mimeTypeForName(QStringLiteral("inode/directory")).comment();
        const QString file = types.mimeTypeForFile(savePath).comment();
        QVERIFY2(ReadsAsJapanese(folder), qPrintable(folder));
        QVERIFY2(ReadsAsJapanese(file), qPrintable(file));
        QCOMPARE(folderType, folder);
        QCOMPARE(fileType, file);
    }

    void everyColumnAndTheSideBarFitWhatTheyShow() {
        // Every Qt program's dialog keeps its side bar's width in one shared
        // place; another program may have left it narrow.
        QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
        shared.setValue(QStringLiteral("FileDialog/sidebarWidth"), 40);
        shared.setValue(
            QStringLiteral("FileDialog/shortcuts"),
            QStringList{QStringLiteral("file:"), QUrl::fromLocalFile(QDir::homePath()).toString()});
        shared.sync();
        StartInTheFolder();
        driver->Inspect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Closed whatever a check finds, so that a failure ends the test instead of hanging it.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible()) dialog->reject();
            });
            QVERIFY(Listed(dialog, QStringLiteral("ヌビラカSA.QXD")));
            QTreeView* view = List(dialog);
            // As wide as its heading and each of its rows.
            auto fits = [view](int column) {
                int widest = view->header()->sectionSizeHint(column);
                QAbstractItemModel* model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    widest = std::max(widest, view->sizeHintForIndex(index).width());
                }
                return view->header()->sectionSize(column) >= widest;
            };
            for (int column : {NameColumn, SizeColumn, TypeColumn, DateColumn}) {
                (void)QTest::qWaitFor([&] { return fits(column); }, 5000);
                QVERIFY2(fits(column), qPrintable(QString::number(column)));
            }
            auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            QVERIFY(sidebar->model()->rowCount() >= 2);
            QVERIFY2(sidebar->viewport()->width() >= sidebar->sizeHintForColumn(0),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(sidebar->viewport()->width())
                                    .arg(sidebar->sizeHintForColumn(0))));
            dialog->reject();
        });
        Click("Button1");
    }

    // After an Execute the file has a new time; the next Select shows it.
    void eachSelectListsTheFolderAsItIsNow() {
        SetTime(savePath, At(2026, 1, 2, 3, 4));
        StartInTheFolder();
        QStringList dates;
        auto chooseAfterReading = [&](bool choose) {
            driver->Inspect([&, choose](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                // Closed whatever a check finds, so that a failure ends the test instead of hanging
                // it.
                const auto close = qScopeGuard([dialog] {
                    if (dialog->isVisible()) dialog->reject();
                });
                QVERIFY(Listed(dialog, QStringLiteral("ヌビラカSA.QXD")));
                dates << Shown(dialog, QStringLiteral("ヌビラカSA.QXD"), DateColumn);
                if (!choose) {
                    dialog->reject();
                    return;
                }
                auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                nameEdit->setFocus();
                nameEdit->setText(savePath);
                static_cast<QDialog*>(dialog)->accept();
            });
        };
        chooseAfterReading(true);
        Click("Button1");
        driver->Answer(QMessageBox::Ok);
        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        QCOMPARE(driver->boxes.last().text, QStringLiteral("パラメータを改造しました。"));
        SetTime(savePath, At(2026, 12, 20, 8, 21));
        chooseAfterReading(false);
        Click("Button1");
        QCOMPARE(dates, QStringList({"2026/01/02 3:04", "2026/12/20 8:21"}));
    }

    // A full path typed into the name field opens the name list; Return takes
    // the name, and the list closes with the dialog.
    void noPopupOutlivesTheDialog() {
        StartInTheFolder();
        bool listShown = false;
        driver->Inspect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Closed whatever a check finds, so that a failure ends the test instead of hanging it.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible()) dialog->reject();
            });
            QVERIFY(Listed(dialog, QStringLiteral("ヌビラカSA.QXD")));
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            dialog->activateWindow();
            QVERIFY(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            nameEdit->setFocus();
            for (const QChar c : savePath) {
                // QtTest spells out ASCII keys only; anything else goes as the key's text.
                QTest::sendKeyEvent(QTest::Click, nameEdit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
            QWidget* list = nameEdit->completer()->popup();
            listShown = QTest::qWaitFor([list] { return list->isVisible(); }, 5000);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (dialog->isVisible()) QTest::keyClick(nameEdit, Qt::Key_Return);
        });
        Click("Button1");
        QVERIFY(listShown);
        QCOMPARE(form->windowTitle(), QStringLiteral("ヌビラカ Editor - ヌビラカSA.QXD"));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // The next click reaches the window: 終了 closes it.
        Click("Button4");
        QVERIFY(!form->isVisible());
    }
};

int main(int argc, char** argv) {
    return RunWindowSuite<WindowDialogTest>(argc, argv);
}

#include "window_dialog_test.moc"
