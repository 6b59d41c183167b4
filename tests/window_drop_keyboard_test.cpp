// The Qt window taking a save dropped on it or named at start-up, and the
// keyboard: Return and Enter on a button, the focus drawn once keys are used,
// Alt and a digit for each tick box.
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "editor/form_commands.h"
#include "engine/backup_history.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"
#include "qt_window/tcspinedit.h"
#include "tests/modal_driver.h"
#include "tests/window_fixture.h"
#include "tests/window_suite.h"

using fixture::SaveFixture;

extern char** environ;

namespace {

const QString NotASaveText = QStringLiteral("アドレスの検索に失敗しました。");
const QString ConfirmText = QStringLiteral("パラメータを改造しても宜しいですか？");
const QString BackupText = QStringLiteral(
    "このファイルはバックアップです。\n"
    "編集はできません。\n"
    "戻すには、セーブファイルを選択してから、\n"
    "メニューの「バックアップから戻す」を\n"
    "使ってください。");
const QString ShiftJisFolder = QStringLiteral("シフトJIS");

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QList<QUrl> LocalUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

}  // namespace

class WindowDropKeyboardTest : public WindowFixture {
    Q_OBJECT

private:
    QString save;     // a save file in a folder of its own
    QString notSave;  // a file without the markers beside it

    QPushButton* Button(int number) const {
        return Find<QPushButton>(QStringLiteral("Button%1").arg(number));
    }
    QCheckBox* Tick(int number) const {
        return Find<QCheckBox>(QStringLiteral("CheckBox%1").arg(number));
    }
    QString FieldText(int number) const {
        return Find<TCSpinEdit>(QStringLiteral("CSpinEdit%1").arg(number))->text();
    }
    QString Backup(const QString& path) const { return path.chopped(4) + QStringLiteral(".BAK"); }
    // "ヌビラカSA.QXD" in Shift-JIS, written in a folder of its own, and its backup's name.
    std::string ShiftJisSave() const {
        const std::string folder = Utf8(dir->filePath(ShiftJisFolder));
        std::filesystem::create_directory(engine::PathFromUtf8(folder));
        const std::string path = folder + "/\x83\x6B\x83\x72\x83\x89\x83\x4ASA.QXD";
        SaveFixture::Standard().WriteTo(path);
        return path;
    }
    static std::string ShiftJisBackup(const std::string& path) {
        return path.substr(0, path.size() - 4) + ".BAK";
    }

    // What a file manager's drop delivers: the drag enters, then the drop.
    // True when the window took the drop.
    bool Drop(const QList<QUrl>& urls, bool* entered = nullptr) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        if (entered != nullptr) *entered = enter.isAccepted();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        // The drop's Select runs once the drop has ended.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }
    void ExpectSelected(const QString& path) {
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("ヌビラカ Editor - ") + QFileInfo(path).fileName());
        QCOMPARE(QString::fromStdString(engine::State.SaveFileName), path);
    }
    // A dropped file that Select takes without locating anything: it says so
    // in one box, and the file is the selected one.
    void DropGivingOnlyBox(const QString& path, const QString& text, QMessageBox::Icon icon) {
        driver->Answer(QMessageBox::Ok);
        QVERIFY(Drop(LocalUrls({path})));
        QVERIFY(QTest::qWaitFor([this] { return driver->Done(); }, 5000));
        QCOMPARE(driver->boxes.size(), 1);
        QCOMPARE(driver->boxes[0].text, text);
        QCOMPARE(driver->boxes[0].icon, icon);
        ExpectSelected(path);
        QVERIFY(!engine::State.Located);
    }

    static void StartProgram(QProcess& editor, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral(EDITOR_PROGRAM), arguments);
        QVERIFY(editor.waitForStarted(30000));
    }
    // The next Select's dialog starts in the file's folder with its name.
    void ExpectTheDialogStartsAt(const QString& path) {
        driver->CancelDialog();
        Click("Button1");
        QCOMPARE(driver->dialogs.size(), 1);
        QCOMPARE(driver->dialogs[0].prefilledName, QFileInfo(path).fileName());
        QCOMPARE(QDir(driver->dialogs[0].directory).canonicalPath(),
                 QFileInfo(path).dir().canonicalPath());
    }

private slots:
    void init() {
        StartEngineAndFolder();
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("ドロップ")));
        save = dir->filePath(QStringLiteral("ドロップ/ヌビラカSA.QXD"));
        SaveFixture::Standard().WriteTo(Utf8(save));
        notSave = dir->filePath(QStringLiteral("メモ.txt"));
        SaveFixture(600).WriteTo(Utf8(notSave));
        ShowForm();
    }
    void cleanup() {
        CloseForm();
        // QTemporaryDir cannot name what is not UTF-8, nor remove it.
        std::filesystem::remove_all(engine::PathFromUtf8(Utf8(dir->filePath(ShiftJisFolder))));
    }

    void aDroppedSaveIsSelected() {
        bool entered = false;
        QVERIFY(form->acceptDrops());
        QVERIFY(Drop(LocalUrls({save}), &entered));
        QVERIFY(entered);
        ExpectSelected(save);
        QVERIFY(engine::State.Located);
        QCOMPARE(FieldText(1), QStringLiteral("1234"));
        QCOMPARE(FieldText(2), QStringLiteral("345"));
        QCOMPARE(fixture::ReadFileBytes(Utf8(Backup(save))), SaveFixture::Standard().Bytes());
        QVERIFY(driver->boxes.isEmpty());
        ExpectTheDialogStartsAt(save);
    }

    void aSaveNamedAtStartUpIsSelected() {
        form->SelectStartUpFile(Utf8(save));
        QCOMPARE(form->windowTitle(), QStringLiteral("ヌビラカ Editor"));  // once the window runs
        QCoreApplication::processEvents();
        ExpectSelected(save);
        QCOMPARE(FieldText(1), QStringLiteral("1234"));
        QVERIFY(QFile::exists(Backup(save)));
        ExpectTheDialogStartsAt(save);
    }

    // The installed program, as a file manager starts it with a save.
    void theProgramSelectsTheSaveItIsStartedWith() {
        QProcess editor;
        StartProgram(editor, {save});
        // QTest::qWaitFor, not QTRY_VERIFY, whose Qt 6.8 form narrows its timeout.
        QVERIFY(QTest::qWaitFor([this] { return QFile::exists(Backup(save)); }, 30000));
        editor.kill();
        editor.waitForFinished(30000);
        QCOMPARE(fixture::ReadFileBytes(Utf8(Backup(save))), SaveFixture::Standard().Bytes());
    }

    // A name in Shift-JIS, as unzipped from a Windows archive: not UTF-8, so
    // no QString can carry it.
    void aSaveNamedAtStartUpInShiftJisIsSelected() {
        const std::string path = ShiftJisSave();
        form->SelectStartUpFile(path);
        QCoreApplication::processEvents();
        QVERIFY(driver->boxes.isEmpty());
        QCOMPARE(engine::State.SaveFileName, path);
        QVERIFY(engine::State.Located);
        QCOMPARE(FieldText(1), QStringLiteral("1234"));
        QCOMPARE(fixture::ReadFileBytes(ShiftJisBackup(path)), SaveFixture::Standard().Bytes());
    }

    void theProgramSelectsASaveInShiftJisItIsStartedWith() {
        const std::string path = ShiftJisSave();
        const std::filesystem::path backup = engine::PathFromUtf8(ShiftJisBackup(path));
        std::string program = EDITOR_PROGRAM;
        std::vector<char*> argv{program.data(), const_cast<char*>(path.c_str()), nullptr};
        pid_t editor = -1;
        QCOMPARE(::posix_spawn(&editor, program.c_str(), nullptr, nullptr, argv.data(), environ),
                 0);
        const std::unique_ptr<pid_t, void (*)(pid_t*)> ended(&editor, [](pid_t* started) {
            ::kill(*started, SIGKILL);
            ::waitpid(*started, nullptr, 0);
        });
        QVERIFY(QTest::qWaitFor([&backup] { return std::filesystem::exists(backup); }, 30000));
        QCOMPARE(fixture::ReadFileBytes(ShiftJisBackup(path)), SaveFixture::Standard().Bytes());
    }

    // Named with two saves, it selects the first and only the first.
    void theProgramStartedWithTwoSavesSelectsTheFirst() {
        const QString second = dir->filePath(QStringLiteral("ドロップ/ヌビラカSB.QXD"));
        SaveFixture::Standard().WriteTo(Utf8(second));
        QProcess editor;
        StartProgram(editor, {save, second});
        QVERIFY(QTest::qWaitFor(
            [&] { return QFile::exists(Backup(save)) || QFile::exists(Backup(second)); }, 30000));
        editor.kill();
        editor.waitForFinished(30000);
        QVERIFY(QFile::exists(Backup(save)));
        QVERIFY(!QFile::exists(Backup(second)));
    }

    void aDroppedFileThatIsNoSaveGivesSelectsMessage() {
        QVERIFY(Drop(LocalUrls({save})));
        DropGivingOnlyBox(notSave, NotASaveText, QMessageBox::Critical);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(FieldText(1), QStringLiteral("1234"));  // the values stay
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("メモ.BAK"))));
    }

    // A copy from the history, dropped, is not edited and gets no backup of its own.
    void aDroppedCopyFromTheHistoryIsSaidToBeABackup() {
        QVERIFY(Drop(LocalUrls({save})));
        const QDir history(
            QFileInfo(save).dir().filePath(QString::fromUtf8(engine::BackupHistoryFolderName)));
        const QStringList copies = history.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(copies.size(), 1);
        const QString copy = history.filePath(copies[0] + QStringLiteral("/ヌビラカSA.QXD"));
        QVERIFY(QFile::exists(copy));

        DropGivingOnlyBox(copy, BackupText, QMessageBox::Warning);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(QDir(QFileInfo(copy).path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("ヌビラカSA.QXD")});
        QCOMPARE(history.entryList(QDir::Dirs | QDir::NoDotAndDotDot), copies);
    }

    void ofSeveralDroppedFilesTheFirstIsTaken() {
        QVERIFY(Drop(LocalUrls({save, notSave})));
        ExpectSelected(save);
        QVERIFY(engine::State.Located);
        QVERIFY(driver->boxes.isEmpty());

        // A first item that is no file on this machine: nothing is taken.
        bool entered = true;
        QVERIFY(!Drop({QUrl(QStringLiteral("https://example.org/ヌビラカSB.QXD")),
                       QUrl::fromLocalFile(notSave)},
                      &entered));
        QVERIFY(!entered);
        ExpectSelected(save);
    }

    void aDropWhileABoxOrTheDialogIsUpIsRefused() {
        QVERIFY(Drop(LocalUrls({save})));
        QFile::remove(Backup(save));
        const QString other = dir->filePath(QStringLiteral("ヌビラカSB.QXD"));
        SaveFixture::Standard().WriteTo(Utf8(other));

        bool enteredInBox = true;
        bool droppedInBox = true;
        QString boxText;
        driver->Inspect([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) qFatal("expected the confirmation");
            boxText = box->text();
            droppedInBox = Drop(LocalUrls({other}), &enteredInBox);
            box->button(QMessageBox::Cancel)->click();
        });
        Click("Button3");
        QVERIFY2(boxText.startsWith(ConfirmText), qPrintable(boxText));
        QVERIFY(!enteredInBox);
        QVERIFY(!droppedInBox);

        bool enteredInDialog = true;
        bool droppedInDialog = true;
        driver->Inspect([&](QWidget* modal) {
            if (qobject_cast<QFileDialog*>(modal) == nullptr) qFatal("expected the open dialog");
            droppedInDialog = Drop(LocalUrls({other}), &enteredInDialog);
            static_cast<QDialog*>(modal)->reject();
        });
        Click("Button1");
        QVERIFY(!enteredInDialog);
        QVERIFY(!droppedInDialog);

        QCoreApplication::processEvents();
        ExpectSelected(save);
        QVERIFY(!QFile::exists(Backup(other)));
        QVERIFY(!QFile::exists(Backup(save)));
    }

    void returnAndEnterPressTheFocusedButton() {
        Activate();
        Button(2)->setFocus();
        QTest::keyClick(Button(2), Qt::Key_Return, Qt::ShiftModifier);  // not a plain Return
        QCOMPARE(FieldText(1), QStringLiteral("0"));
        QTest::keyClick(Button(2), Qt::Key_Return);
        QCOMPARE(FieldText(1), QStringLiteral("65535"));
        QCOMPARE(FieldText(6), QStringLiteral("65535"));

        driver->Answer(QMessageBox::Ok);
        Activate();
        Button(3)->setFocus();
        QTest::keyClick(Button(3), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(driver->boxes.size(), 1);
        QCOMPARE(driver->boxes[0].text, QStringLiteral("セーブファイルが選択されていません。"));

        driver->CancelDialog();
        Activate();
        Button(1)->setFocus();
        QTest::keyClick(Button(1), Qt::Key_Return);
        QCOMPARE(driver->dialogs.size(), 1);

        // Return in a number field presses nothing.
        Activate();
        Find<TCSpinEdit>(QStringLiteral("CSpinEdit1"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(driver->boxes.size(), 1);
        QCOMPARE(driver->dialogs.size(), 1);
    }

    void theFocusIsDrawnOnceTheKeyboardIsUsed() {
        Activate();
        QCOMPARE(QApplication::focusWidget(), Button(1));
        QVERIFY(!form->testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage unmarked = Button(1)->grab().toImage();
        QTest::keyClick(Button(1), Qt::Key_Alt);
        QVERIFY(form->testAttribute(Qt::WA_KeyboardFocusChange));
        QCOMPARE(QApplication::focusWidget(), Button(1));
        const QImage marked = Button(1)->grab().toImage();
        QVERIFY2(marked != unmarked, "the focus frame is drawn on 選択");
        Button(2)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(Button(1)->grab().toImage(), unmarked);
    }

    void altAndADigitToggleEachTickBox_data() {
        QTest::addColumn<int>("number");
        for (int number = 1; number <= editor::TickBoxCount; ++number)
            QTest::newRow(qPrintable(QStringLiteral("CheckBox%1").arg(number))) << number;
    }

    void altAndADigitToggleEachTickBox() {
        QFETCH(int, number);
        QCOMPARE(Tick(number)->toolTip(), QStringLiteral("Alt+%1").arg(number));
        Activate();
        Button(4)->setFocus();
        QList<bool> ticks;
        for (int i = 1; i <= editor::TickBoxCount; ++i)
            ticks << Tick(i)->isChecked();
        const auto key = static_cast<Qt::Key>(Qt::Key_0 + number);
        QTest::keyClick(Button(4), key, Qt::AltModifier);
        ticks[number - 1] = !ticks[number - 1];
        for (int i = 1; i <= editor::TickBoxCount; ++i)
            QCOMPARE(Tick(i)->isChecked(), ticks[i - 1]);
        QCOMPARE(QApplication::focusWidget(), Button(4));  // the focus stays where it was
        QTest::keyClick(Button(4), key, Qt::AltModifier);
        QCOMPARE(Tick(number)->isChecked(), !ticks[number - 1]);
        // The keypad's digit is not the shortcut.
        QTest::keyClick(Button(4), key, Qt::AltModifier | Qt::KeypadModifier);
        QCOMPARE(Tick(number)->isChecked(), !ticks[number - 1]);
        QVERIFY(form->isVisible());  // 終了 kept the focus and was not pressed
    }
};

int main(int argc, char** argv) {
    return RunWindowSuite<WindowDropKeyboardTest>(argc, argv);
}

#include "window_drop_keyboard_test.moc"
