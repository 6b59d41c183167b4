// The Qt window's menu: a right-click on the form or Shift+F10 opens it, its
// items follow the form's state, and its list of copies puts one back.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "engine/save_engine.h"
#include "fixture/save_fixture.h"
#include "qt_window/Unit1.h"
#include "qt_window/tcspinedit.h"
#include "tests/modal_driver.h"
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
    // `downs` times and Return (0: Escape, nothing chosen).
    QList<SeenItem> Menu(const std::function<void()>& open, int downs) {
        QList<SeenItem> items;
        QTimer::singleShot(0, this, [&items, downs] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (const QAction* action : menu->actions())
                items.push_back({action->text(), action->isEnabled()});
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

        QVERIFY(form->SelectFile(save));
        QCOMPARE(Menu([this] { RightClick(); }, 0),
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
};

int main(int argc, char** argv) {
    return RunWindowSuite<WindowMenuTest>(argc, argv);
}

#include "window_menu_test.moc"
