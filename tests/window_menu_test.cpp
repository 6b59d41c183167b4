// The Qt window's menu: a right-click on the form or Shift+F10 opens it, its
// items follow the form's state, and its list of copies puts one back.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/backup_history.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "qt_window/Unit1.h"
#include "qt_window/tcspinedit.h"
#include "tests/modal_driver.h"
#include "tests/screenshot.h"
#include "tests/window_fixture.h"
#include "tests/window_suite.h"

using fixture::SaveFixture;

namespace {

struct SeenItem {
    QString text;
    bool enabled;
    bool operator==(const SeenItem&) const = default;
};

const QString RestoreItem = QStringLiteral("バックアップから戻す(&R)...");
const QString FolderItem = QStringLiteral("バックアップフォルダーを開く(&O)");
const QString AboutItem = QStringLiteral("バージョン情報(&A)");

}  // namespace

class WindowMenuTest : public WindowFixture {
    Q_OBJECT

private:
    QString save;

    // Opens the menu with `open`, records its items, then presses Down
    // `downs` times and Return (0: Escape, nothing chosen). With `screenshot`,
    // the menu as shown is kept under that name.
    QList<SeenItem> Menu(const std::function<void()>& open, int downs,
                         const QString& screenshot = {}) {
        QList<SeenItem> items;
        QTimer::singleShot(0, this, [&items, downs, screenshot] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (const QAction* action : menu->actions())
                items.push_back({action->text(), action->isEnabled()});
            if (!screenshot.isEmpty()) SaveScreenshot(*menu, screenshot);
            if (downs == 0) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            for (int down = 0; down < downs; ++down)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        open();
        QCoreApplication::processEvents();
        return items;
    }
    void RightClick() {
        const QPoint at(150, 200);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, form->mapToGlobal(at));
        QApplication::sendEvent(form.get(), &event);
    }
    QString FieldText(int number) const {
        return Find<TCSpinEdit>(QStringLiteral("CSpinEdit%1").arg(number))->text();
    }

private slots:
    void init() {
        StartEngineAndFolder();
        save = dir->filePath(QStringLiteral("ヌビラカSA.QXD"));
        SaveFixture::Standard().WriteTo(save.toStdString());
        ShowForm();
    }
    void cleanup() { CloseForm(); }

    void theItemsFollowTheFormsState() {
        const QList<SeenItem> nothingPicked{
            {RestoreItem, false}, {FolderItem, false}, {AboutItem, true}};
        QCOMPARE(Menu([this] { RightClick(); }, 0), nothingPicked);
        Activate();
        QCOMPARE(Menu(
                     [] {
                         QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10,
                                         Qt::ShiftModifier);
                     },
                     0),
                 nothingPicked);

        SaveScreenshot(*form, QStringLiteral("editor-window-nothing-picked"));
        QVERIFY(form->SelectFile(save));
        SaveScreenshot(*form, QStringLiteral("editor-window-picked"));
        QCOMPARE(Menu([this] { RightClick(); }, 0, QStringLiteral("editor-window-menu")),
                 (QList<SeenItem>{{RestoreItem, true}, {FolderItem, true}, {AboutItem, true}}));
    }

    void theVersionBoxNamesTheProgram() {
        driver->Answer(QMessageBox::Ok);
        Menu([this] { RightClick(); }, 1);  // the first enabled item: バージョン情報
        QVERIFY(QTest::qWaitFor([this] { return driver->Done(); }, 5000));
        QCOMPARE(driver->boxes.size(), 1);
        QVERIFY2(driver->boxes[0].text.startsWith(QStringLiteral("ヌビラカ Editor ")),
                 qPrintable(driver->boxes[0].text));
        QCOMPARE(driver->boxes[0].icon, QMessageBox::Information);
    }

    void aCopyChosenInTheListTakesTheSavesPlace() {
        QVERIFY(form->SelectFile(save));
        // 推奨 and 実行, answered OK twice.
        driver->Answer(QMessageBox::Ok);
        driver->Answer(QMessageBox::Ok);
        Click("Button2");
        Click("Button3");
        QVERIFY(QTest::qWaitFor([this] { return driver->Done(); }, 5000));
        QVERIFY(fixture::ReadFileBytes(save.toStdString()) != SaveFixture::Standard().Bytes());
        driver->boxes.clear();

        QStringList rows;
        bool listFocused = false;
        driver->Inspect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("バックアップから戻す"));
            auto* list = dialog->findChild<QListWidget*>();
            QVERIFY(list != nullptr);
            for (int row = 0; row < list->count(); ++row)
                rows << list->item(row)->text();
            listFocused = list->hasFocus() || QApplication::focusWidget() == list;
            QTest::keyClick(list, Qt::Key_Return);
        });
        driver->Answer(QMessageBox::Ok);    // the question
        driver->Answer(QMessageBox::Ok);    // restored
        Menu([this] { RightClick(); }, 1);  // バックアップから戻す
        QVERIFY(QTest::qWaitFor([this] { return driver->Done(); }, 5000));

        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].contains(QStringLiteral("資金 1234　HP 345　［最初の状態］")),
                 qPrintable(rows[0]));
        QVERIFY(listFocused);
        QCOMPARE(driver->boxes.size(), 2);
        QCOMPARE(driver->boxes[0].icon, QMessageBox::Question);
        QCOMPARE(driver->boxes[1].text, QStringLiteral("バックアップから戻しました。"));
        QCOMPARE(driver->boxes[1].icon, QMessageBox::Information);
        QCOMPARE(fixture::ReadFileBytes(save.toStdString()), SaveFixture::Standard().Bytes());
        QCOMPARE(FieldText(1), QStringLiteral("1234"));
    }

    // 元に戻す: greyed until a save is picked and while its list is up; the
    // menu item's list, starting on the newest copy that differs from the save.
    void theRestoreButtonOpensTheListOnceASaveIsPicked() {
        auto* button = Find<QPushButton>(QStringLiteral("Button5"));
        QVERIFY(!button->isEnabled());
        QVERIFY(form->SelectFile(save));
        SaveFixture changed = SaveFixture::Standard();
        changed.PutWord(
            SaveFixture::BlockStart(
                engine::ParameterBlock::StatusBlock,
                SaveFixture::StandardMarkerAt[engine::Index(engine::ParameterBlock::StatusBlock)]) +
                fixture::format::GoldAt,
            10);
        changed.WriteTo(save.toStdString());
        QVERIFY(form->SelectFile(save));
        QVERIFY(button->isEnabled());

        int count = 0, current = -1;
        bool enabledWhileUp = true;
        driver->Inspect([&](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>();
            QVERIFY(list != nullptr);
            count = list->count();
            current = list->currentRow();
            enabledWhileUp = button->isEnabled();
            QTest::keyClick(list, Qt::Key_Escape);
        });
        Click("Button5");
        QVERIFY(QTest::qWaitFor([this] { return driver->Done(); }, 5000));
        QCOMPARE(count, 2);
        QCOMPARE(current, 1);  // the first copy: the newest is the save now
        QVERIFY(!enabledWhileUp);
        QVERIFY(button->isEnabled());
        QVERIFY(driver->boxes.isEmpty());
    }

    // The history folder goes to the desktop's opener as the file system's
    // bytes, here a folder named in Shift-JIS; an opener that fails is said.
    void theFolderGoesToTheOpenerAsItsBytes() {
        QTemporaryDir bin;
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/url\"\n"
            "exit \"${OPENER_STATUS:-0}\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

        const std::string folder = QFile::encodeName(dir->path()).toStdString() +
                                   "/\x83\x5a\x81\x5b\x83\x75";  // セーブ in Shift-JIS
        std::filesystem::create_directory(folder);
        const std::string named = folder + "/ヌビラカSA.QXD";
        SaveFixture::Standard().WriteTo(named);
        form->SelectStartUpFile(named);
        QVERIFY(QTest::qWaitFor([] { return engine::State.Located; }, 5000));

        Menu([this] { RightClick(); }, 2);  // バックアップフォルダーを開く
        QFile given(bin.filePath(QStringLiteral("url")));
        QVERIFY(given.open(QIODevice::ReadOnly));
        const QByteArray url = given.readAll();
        QVERIFY2(url.startsWith("file:///"), url.constData());
        QCOMPARE(QByteArray::fromPercentEncoding(url.mid(7)),
                 QByteArray::fromStdString(folder + "/" + engine::BackupHistoryFolderName));
        QVERIFY(driver->boxes.isEmpty());

        qputenv("OPENER_STATUS", "3");  // xdg-open's "no program took it"
        driver->Answer(QMessageBox::Ok);
        Menu([this] { RightClick(); }, 2);
        QVERIFY(QTest::qWaitFor([this] { return driver->Done(); }, 5000));
        qunsetenv("OPENER_STATUS");
        qputenv("PATH", path);
        QCOMPARE(driver->boxes.size(), 1);
        QCOMPARE(driver->boxes[0].text, QStringLiteral("フォルダーを開けませんでした。"));
    }
};

int main(int argc, char** argv) {
    return RunWindowSuite<WindowMenuTest>(argc, argv);
}

#include "window_menu_test.moc"
