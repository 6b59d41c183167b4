// The editor window as a user meets it: its layout, and each command driven
// through the real form, file dialog and message boxes.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "editor/form_layout.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/counting_allocator.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"
#include "qt_window/tcspinedit.h"
#include "tests/confirmation_texts.h"
#include "tests/modal_driver.h"
#include "tests/window_fixture.h"
#include "tests/window_suite.h"

using engine::ParameterBlock;
using fixture::SaveFixture;

namespace {

const QString Title = QStringLiteral("ヌビラカ Editor");

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::size_t StandardStart(ParameterBlock block) {
    return SaveFixture::BlockStart(block, SaveFixture::StandardMarkerAt[engine::Index(block)]);
}

using fixture::CountingAllocator;

// The real form, with a hook where Select reads the selector before the block read.
class FormLosingItsFile : public TForm1 {
public:
    std::string FieldText(editor::NumberField field) override {
        if (field == editor::NumberField::CSpinEdit4 && onSelectorRead) onSelectorRead();
        return TForm1::FieldText(field);
    }
    std::function<void()> onSelectorRead;
};

}  // namespace

class WindowTest : public WindowFixture {
    Q_OBJECT

private:
    TCSpinEdit* Field(int number) const {
        return Find<TCSpinEdit>(QStringLiteral("CSpinEdit%1").arg(number));
    }
    QCheckBox* Tick(int number) const {
        return Find<QCheckBox>(QStringLiteral("CheckBox%1").arg(number));
    }
    QStringList FieldTexts() const {
        QStringList texts;
        for (int i = 1; i <= 7; ++i)
            texts << Field(i)->text();
        return texts;
    }
    QString PathOf(const QString& name) const { return dir->filePath(name); }
    QString WriteFile(const QString& name, const SaveFixture& file) const {
        file.WriteTo(Utf8(PathOf(name)));
        return PathOf(name);
    }
    // Chooses the file in the dialog, then answers the message boxes that follow.
    void Select(const QString& path, const QList<QMessageBox::StandardButton>& answers = {}) {
        driver->ChooseFile(path);
        for (const auto answer : answers)
            driver->Answer(answer);
        Click("Button1");
    }
    void TypeInto(TCSpinEdit* field, const QString& text) {
        Activate();
        field->setFocus();
        field->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
            return;
        }
        for (const QChar c : text) {
            // QtTest spells out ASCII keys only; anything else goes as the key's text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }
    void ExpectBoxes(const QList<std::pair<QString, QMessageBox::Icon>>& expected) {
        QCOMPARE(driver->boxes.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(driver->boxes[i].title, Title);
            QCOMPARE(driver->boxes[i].text, expected[i].first);
            QCOMPARE(driver->boxes[i].icon, expected[i].second);
        }
    }
    static std::vector<std::uint8_t> Bytes(const QString& path) {
        return fixture::ReadFileBytes(Utf8(path));
    }

    // The form started again, shown, in a Wine prefix whose registry names the
    // game's folder (GameFolderIn).
    void RestartFormWithGameFolder(const QTemporaryDir& prefix) {
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("drive_c/Games/ヌビラカ")));
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("dosdevices")));
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix.filePath("dosdevices/c:")));
        QFile userReg(prefix.filePath(QStringLiteral("user.reg")));
        QVERIFY(userReg.open(QIODevice::WriteOnly));
        userReg.write(
            "WINE REGISTRY Version 2\n\n"
            "[Software\\\\Marevolta\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1\n"
            "@=\"C:\\\\Games\\\\\\x30cc\\x30d3\\x30e9\\x30ab\"\n");
        userReg.close();

        const QByteArray emptyPrefix = qgetenv("WINEPREFIX");
        qputenv("WINEPREFIX", prefix.path().toUtf8());
        form->close();
        form = std::make_unique<TForm1>();
        qputenv("WINEPREFIX", emptyPrefix);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    static QString GameFolderIn(const QTemporaryDir& prefix) {
        return QDir(prefix.filePath(QStringLiteral("drive_c/Games/ヌビラカ"))).canonicalPath();
    }

private slots:
    void init() {
        StartEngineAndFolder();
        ShowForm();
    }
    void cleanup() { CloseForm(); }

    // The Designer form against the layout table, which the Windows window is built from.
    void layout_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < editor::Controls.size(); ++i) {
            const std::string name(editor::Controls[i].Name);
            QTest::newRow(name.c_str()) << static_cast<int>(i);
        }
    }

    void layout() {
        QFETCH(int, index);
        const editor::ControlLayout& control = editor::Controls[static_cast<std::size_t>(index)];
        auto* widget = Find<QWidget>(Text(control.Name));
        const char* kinds[] = {"QPushButton", "TCSpinEdit", "QCheckBox", "QLabel"};
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()),
                 QString::fromLatin1(kinds[static_cast<int>(control.Kind)]));
        QCOMPARE(widget->geometry(),
                 QRect(control.Left, control.Top, control.Width, control.Height));
        const QString family = Text(control.Font == editor::ControlFont::Window
                                        ? editor::FormLayout.WindowFontFamily
                                        : editor::FormLayout.TickBoxFontFamily);
        QVERIFY2(widget->font().families().contains(family),
                 qPrintable(widget->font().families().join(u',')));
        QCOMPARE(widget->font().pixelSize(), -editor::FormLayout.FontHeight);
        // Without the Windows fonts, their IPA stand-ins draw the Japanese texts.
        const QString standIn = control.Font == editor::ControlFont::Window
                                    ? QStringLiteral("IPAPGothic")
                                    : QStringLiteral("IPAGothic");
        QCOMPARE(QFontInfo(widget->font()).family(), standIn);
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), control.TabOrder.has_value());
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), Text(control.Text));
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), Text(control.Text));
        if (auto* tick = qobject_cast<QCheckBox*>(widget)) {
            QCOMPARE(tick->text(), Text(control.Text));
            QCOMPARE(tick->isChecked(), control.Ticked);
        }
        if (auto* field = qobject_cast<TCSpinEdit*>(widget)) {
            QCOMPARE(field->text(), Text(editor::InitialFieldText));
            QCOMPARE(field->minimum(), control.Range.Minimum);
            QCOMPARE(field->maximum(), control.Range.Maximum);
        }
    }

    void window() {
        QCOMPARE(form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(form->windowTitle(), Title);
        QCOMPARE(form->size(), QSize(305, 213));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        const QPoint offCentre =
            form->geometry().center() - form->screen()->availableGeometry().center();
        QVERIFY2(std::abs(offCentre.x()) <= 2 && std::abs(offCentre.y()) <= 2,
                 "the window opens centred");
        QCOMPARE(form->OpenDialog()->objectName(), QStringLiteral("OpenDialog1"));
        QCOMPARE(form->findChild<QFileDialog*>(QStringLiteral("OpenDialog1")), form->OpenDialog1);
    }

    void tabOrder() {
        // The layout table's tab stops in order, then round to the first
        // again; 元に戻す only once a save is picked.
        const auto expected = [](bool restoreEnabled) {
            QStringList stops;
            for (int stop = 0; stop < static_cast<int>(editor::Controls.size()); ++stop) {
                for (const editor::ControlLayout& control : editor::Controls) {
                    if (control.TabOrder == stop && (restoreEnabled || control.Name != "Button5"))
                        stops << Text(control.Name);
                }
            }
            stops << stops.front();
            return stops;
        };
        const auto tabbed = [this](qsizetype count) {
            Find<QPushButton>(QStringLiteral("Button1"))->setFocus();
            QStringList order;
            for (qsizetype i = 0; i < count; ++i) {
                QWidget* focused = QApplication::focusWidget();
                QWidget* field = qobject_cast<TCSpinEdit*>(focused->parentWidget());
                order << (field != nullptr ? field : focused)->objectName();
                QTest::keyClick(focused, Qt::Key_Tab);
            }
            return order;
        };
        QCOMPARE(tabbed(expected(false).size()), expected(false));
        QVERIFY(
            form->SelectFile(WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard())));
        QCOMPARE(tabbed(expected(true).size()), expected(true));
    }

    void numberFieldClampsOnLeavingAndReadsNonIntegersAsZero() {
        TCSpinEdit* selector = Field(4);
        TypeInto(selector, QStringLiteral("30"));
        QCOMPARE(selector->text(), QStringLiteral("30"));
        Click("Button2");
        QCOMPARE(selector->text(), QStringLiteral("21"));

        // Arrows step by one and stop at the ends.
        QTest::keyClick(selector, Qt::Key_Up);
        QCOMPARE(selector->text(), QStringLiteral("21"));
        QTest::keyClick(selector, Qt::Key_Down);
        QCOMPARE(selector->text(), QStringLiteral("20"));

        int changes = 0;
        connect(selector, &TCSpinEdit::Change, this, [&changes] { ++changes; });
        selector->SetValue(20);
        QCOMPARE(changes, 0);  // the text it already shows
        selector->SetValue(-5);
        QCOMPARE(selector->text(), QStringLiteral("0"));
        QCOMPARE(changes, 1);

        // Nothing located: an emptied field stays empty until it is left.
        TypeInto(Field(4), QString());
        QCOMPARE(Field(4)->text(), QString());
        Activate();
        Field(5)->setFocus();
        QCOMPARE(Field(4)->text(), QStringLiteral("0"));
    }

    // Page keys step no field: only the arrows do, and by one (Qt's own
    // spin box would jump by ten).
    void pageKeysLeaveANumberFieldAsItIs() {
        TCSpinEdit* field = Field(7);
        TypeInto(field, QStringLiteral("500"));
        for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
            QTest::keyClick(field, key);
            QCOMPARE(field->text(), QStringLiteral("500"));
        }
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QStringLiteral("501"));
    }

    void numberFieldTakesOnlyIntegerSpellings_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterLeaving");
        auto row = [](const char* name, const char* typed, const char* shown,
                      const char* afterLeaving) {
            QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(shown)
                                << QString::fromUtf8(afterLeaving);
        };
        row("digits", "123", "123", "123");
        row("letters dropped", "1a2b", "12", "12");
        row("full-width digits dropped", "１2", "2", "2");
        row("a lone minus while typing", "-", "-", "0");
        row("minus only in front", "4-5", "45", "45");
        row("below the minimum", "-7", "-7", "0");
        row("above the maximum", "70000", "70000", "65535");
        row("too long for an integer", "99999999999", "99999999999", "65535");
    }

    void numberFieldTakesOnlyIntegerSpellings() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, afterLeaving);
        TypeInto(Field(1), typed);
        QCOMPARE(Field(1)->text(), shown);
        Activate();
        Field(2)->setFocus();
        QCOMPARE(Field(1)->text(), afterLeaving);
    }

    void selectShowsTheFileValuesAndMakesTheBackup() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Select(path);
        QCOMPARE(form->windowTitle(), QStringLiteral("ヌビラカ Editor - ヌビラカSA.QXD"));
        ExpectBoxes({});
        QCOMPARE(FieldTexts(), QStringList({"1234", "345", "0", "0", "0", "0", "0"}));
        QCOMPARE(Bytes(PathOf(QStringLiteral("ヌビラカSA.BAK"))), SaveFixture::Standard().Bytes());

        const SeenDialog& dialog = driver->dialogs.front();
        QCOMPARE(dialog.title, QStringLiteral("セーブファイル選択"));
        QCOMPARE(dialog.nameFilters,
                 QStringList({QStringLiteral("ヌビラカ セーブファイル (ヌビラカS?.QXD)")}));
        QCOMPARE(dialog.defaultSuffix, QStringLiteral("QXD"));

        // The selector shows one general from the buffers; 0 and other numbers show nothing new.
        Field(4)->SetValue(7);
        QCOMPARE(FieldTexts().mid(4), QStringList({"7", "707", "1007"}));
        Field(4)->SetValue(0);
        QCOMPARE(FieldTexts().mid(4), QStringList({"7", "707", "1007"}));
        TypeInto(Field(4), QStringLiteral("30"));
        QCOMPARE(Field(4)->text(), QStringLiteral("30"));
        QCOMPARE(FieldTexts().mid(4), QStringList({"3", "307", "1003"}));
        Activate();
        Field(5)->setFocus();
        QCOMPARE(FieldTexts().mid(3), QStringList({"21", "21", "2107", "1021"}));

        // A located file: an emptied selector shows 0 again at once.
        TypeInto(Field(4), QString());
        QCOMPARE(Field(4)->text(), QStringLiteral("0"));

        // The next Select opens with this file's name filled in.
        driver->CancelDialog();
        Click("Button1");
        QCOMPARE(driver->dialogs.size(), 2);
        QCOMPARE(driver->dialogs[1].prefilledName, QStringLiteral("ヌビラカSA.QXD"));
        QCOMPARE(form->windowTitle(), QStringLiteral("ヌビラカ Editor - ヌビラカSA.QXD"));
    }

    void selectWithAGeneralChosenShowsThatGeneral() {
        Field(4)->SetValue(5);  // nothing located yet: no field changes
        QCOMPARE(FieldTexts(), QStringList({"0", "0", "0", "5", "0", "0", "0"}));
        Select(WriteFile(QStringLiteral("ヌビラカSB.QXD"), SaveFixture::Standard()));
        QCOMPARE(FieldTexts(), QStringList({"1234", "345", "0", "5", "5", "507", "1005"}));
    }

    void theDialogOffersSaveFilesWhateverTheirCase() {
        for (const char* name : {"ヌビラカSA.QXD", "ヌビラカSB.qxd", "ヌビラカ.QXD", "other.txt"}) {
            WriteFile(QString::fromUtf8(name), SaveFixture(20));
        }
        form->OpenDialog()->setDirectory(dir->path());
        QStringList offered;
        driver->Inspect([&offered](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            auto rows = [view] { return view->model()->rowCount(view->rootIndex()); };
            (void)QTest::qWaitFor([&rows] { return rows() >= 2; }, 5000);
            QTest::qWait(100);  // the folder is read in the background
            for (int row = 0; row < rows(); ++row) {
                const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                if (index.flags() & Qt::ItemIsEnabled) offered << index.data().toString();
            }
            dialog->reject();
        });
        Click("Button1");
        offered.sort();
        QCOMPARE(offered, QStringList({"ヌビラカSA.QXD", "ヌビラカSB.qxd"}));
    }

    void aTypedNameGetsTheDefaultSuffixAndNeedNotExist() {
        Select(PathOf(QStringLiteral("ヌビラカSC")), {QMessageBox::Ok});
        QCOMPARE(form->windowTitle(), QStringLiteral("ヌビラカ Editor - ヌビラカSC.QXD"));
        ExpectBoxes(
            {{"ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。",
              QMessageBox::Critical}});
        QVERIFY(!QFile::exists(PathOf(QStringLiteral("ヌビラカSC.QXD"))));
    }

    void recommendSetsFourFieldsOnly() {
        Field(4)->SetValue(3);
        Field(5)->SetValue(9);
        Tick(2)->setChecked(false);
        Click("Button2");
        QCOMPARE(FieldTexts(), QStringList({"65535", "999", "50", "3", "9", "65535", "0"}));
        const bool ticks[] = {true, false, true, false, true, false};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(Tick(i + 1)->isChecked(), ticks[i]);
        ExpectBoxes({});
    }

    void executeWithOkWritesTheTickedValues_data() {
        QTest::addColumn<int>("general");
        QTest::newRow("all generals") << 0;
        QTest::newRow("general 9") << 9;
    }

    void executeWithOkWritesTheTickedValues() {
        QFETCH(int, general);
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Field(4)->SetValue(general);
        Select(path);
        Click("Button2");
        driver->Answer(QMessageBox::Ok);
        driver->Answer(QMessageBox::Ok);
        Click("Button3");

        // The same text as the commands build for the Windows window.
        ExpectBoxes(
            {{Text(testing_support::StandardAfterRecommend(general)), QMessageBox::Question},
             {"パラメータを改造しました。", QMessageBox::Information}});
        const SeenBox& question = driver->boxes[0];
        QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(question.defaultButton, QMessageBox::Ok);
        QCOMPARE(question.modality, Qt::ApplicationModal);
        QVERIFY2(question.buttonTexts.contains(QStringLiteral("キャンセル")),
                 qPrintable(question.buttonTexts.join(u',')));
        QCOMPARE(driver->boxes[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        SaveFixture expected = SaveFixture::Standard();
        const std::size_t status = StandardStart(ParameterBlock::StatusBlock);
        expected.PutWord(status, 65535).PutWord(status + 64, 999).PutWord(status + 66, 999);
        for (std::size_t card = 0; card < 360; ++card) {
            expected.PutWord(StandardStart(ParameterBlock::CardTable) + 2 * card, 50);
        }
        for (int n = 1; n <= 21; ++n) {
            if (general != 0 && n != general) continue;
            expected.PutWord(
                StandardStart(ParameterBlock::ExperienceTable) + 2 * std::size_t(n - 1), 65535);
        }
        QCOMPARE(Bytes(path), expected.Bytes());
        QCOMPARE(FieldTexts().mid(0, 3), QStringList({"65535", "999", "50"}));
        QCOMPARE(Field(6)->text(), QStringLiteral("65535"));
    }

    void twoExecutesInARowBothWrite() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Select(path);
        for (const int gold : {111, 222}) {
            Field(1)->SetValue(gold);
            driver->Answer(QMessageBox::Ok);
            driver->Answer(QMessageBox::Ok);
            Click("Button3");
            QCOMPARE(driver->boxes.last().text, QStringLiteral("パラメータを改造しました。"));
            QCOMPARE(fixture::WordAt(Bytes(path), StandardStart(ParameterBlock::StatusBlock) +
                                                      fixture::format::GoldAt),
                     gold);
        }
    }

    // The file is gone for the block read and back when its message is answered:
    // only the Located test keeps Select from backing it up.
    void aBlockReadThatCannotOpenTheFileLeavesNoBackup() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        const QString away = PathOf(QStringLiteral("away"));
        form->close();
        auto hooked = std::make_unique<FormLosingItsFile>();
        hooked->onSelectorRead = [&] {
            if (engine::State.Located) QFile::rename(path, away);
        };
        form = std::move(hooked);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        driver->ChooseFile(path);
        driver->Inspect([&](QWidget* modal) {
            QFile::rename(away, path);
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), QStringLiteral("ファイルのオープンに失敗しました。\n"
                                                 "ファイルまたはフォルダーが見つかりません。"));
            box->accept();
        });
        Click("Button1");
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(PathOf(QStringLiteral("ヌビラカSA.BAK"))));
    }

    void aFieldStillBeingEditedIsClampedBeforeExecuteReadsIt() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Select(path);
        for (int i = 2; i <= 6; ++i)
            Tick(i)->setChecked(false);
        TypeInto(Field(1), QStringLiteral("70000"));
        driver->Answer(QMessageBox::Ok);
        driver->Answer(QMessageBox::Ok);
        Find<QPushButton>(QStringLiteral("Button3"))->click();  // a click that takes no focus
        QCOMPARE(Field(1)->text(), QStringLiteral("65535"));
        SaveFixture expected = SaveFixture::Standard();
        expected.PutWord(StandardStart(ParameterBlock::StatusBlock), 65535);
        QCOMPARE(Bytes(path), expected.Bytes());
    }

    void theDialogStartsInTheGameFolder() {
        QTemporaryDir prefix;
        RestartFormWithGameFolder(prefix);
        QCOMPARE(form->OpenDialog()->directory().canonicalPath(), GameFolderIn(prefix));
    }

    // Each Select has a dialog of its own, which starts where the player left
    // the last one, also when it was cancelled, and not in the game's folder again.
    void eachDialogStartsWhereTheLastWasLeft() {
        QTemporaryDir prefix;
        RestartFormWithGameFolder(prefix);
        const QString elsewhere = PathOf(QStringLiteral("セーブ置き場"));
        QVERIFY(QDir().mkpath(elsewhere));
        QString firstFolder;
        driver->Inspect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            firstFolder = dialog->directory().canonicalPath();
            dialog->setDirectory(elsewhere);
            dialog->reject();
        });
        Click("Button1");
        driver->CancelDialog();
        Click("Button1");
        QCOMPARE(firstFolder, GameFolderIn(prefix));
        QCOMPARE(driver->dialogs.size(), 1);
        QCOMPARE(QDir(driver->dialogs[0].directory).canonicalPath(),
                 QDir(elsewhere).canonicalPath());
    }

    void cancellingTheConfirmationChangesNothing() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Select(path);
        Click("Button2");
        driver->Answer(QMessageBox::Cancel);
        Click("Button3");
        QCOMPARE(Bytes(path), SaveFixture::Standard().Bytes());

        // The buffers are untouched too: with every tick off the blocks go back as they were.
        for (int i = 1; i <= 6; ++i)
            Tick(i)->setChecked(false);
        driver->Answer(QMessageBox::Ok);
        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        QCOMPARE(Bytes(path), SaveFixture::Standard().Bytes());
        QCOMPARE(driver->boxes.size(), 3);
    }

    void executeBeforeAnySelect() {
        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        ExpectBoxes({{"セーブファイルが選択されていません。", QMessageBox::Warning}});
        QCOMPARE(driver->boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void aFileWithoutMarkersIsNotLocated() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture(700));
        Select(path, {QMessageBox::Ok});
        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        ExpectBoxes({{"アドレスの検索に失敗しました。", QMessageBox::Critical},
                     {"アドレスの検索に失敗しています。", QMessageBox::Warning}});
        QVERIFY(!QFile::exists(PathOf(QStringLiteral("ヌビラカSA.BAK"))));
        QCOMPARE(Bytes(path), SaveFixture(700).Bytes());
    }

    void aFailedOpenChangesTheCaptionAndKeepsTheValues() {
        const QString located =
            WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Select(located);
        Field(4)->SetValue(2);
        QStringList shown = FieldTexts();

        Select(PathOf(QStringLiteral("ヌビラカSB.QXD")), {QMessageBox::Ok});
        QCOMPARE(form->windowTitle(), QStringLiteral("ヌビラカ Editor - ヌビラカSB.QXD"));
        QCOMPARE(FieldTexts(), shown);
        Field(4)->SetValue(3);  // no longer located: the selector shows nothing
        shown[3] = QStringLiteral("3");
        QCOMPARE(FieldTexts(), shown);

        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        ExpectBoxes(
            {{"ファイルのオープンに失敗しました。\nファイルまたはフォルダーが見つかりません。",
              QMessageBox::Critical},
             {"アドレスの検索に失敗しています。", QMessageBox::Warning}});
        QCOMPARE(Bytes(located), SaveFixture::Standard().Bytes());
    }

    void aFileChangedAfterSelectIsNotOverwritten() {
        const QString path = WriteFile(QStringLiteral("ヌビラカSA.QXD"), SaveFixture::Standard());
        Select(path);
        SaveFixture newer = SaveFixture::Standard();
        newer.PutWord(StandardStart(ParameterBlock::StatusBlock), 777);  // the game saved again
        newer.WriteTo(Utf8(path));

        Click("Button2");
        driver->Answer(QMessageBox::Ok);
        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        ExpectBoxes({{Text(testing_support::StandardAfterRecommend(engine::AllGenerals)),
                      QMessageBox::Question},
                     {"セーブファイルが選択後に変更されています。もう一度選択してください。",
                      QMessageBox::Warning}});
        QCOMPARE(Bytes(path), newer.Bytes());

        driver->Answer(QMessageBox::Ok);
        Click("Button3");
        QCOMPARE(driver->boxes.last().text, QStringLiteral("アドレスの検索に失敗しています。"));
    }

    void closingReleasesTheWorkAreasOnce_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("終了") << true;
        QTest::newRow("close box") << false;
    }

    void closingReleasesTheWorkAreasOnce() {
        QFETCH(bool, byButton);
        form->close();
        form.reset();
        CountingAllocator::Install(0);
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(CountingAllocator::allocations, 6);
        QVERIFY(!engine::State.Located);
        if (byButton) {
            Click("Button4");
        } else {
            form->close();
        }
        QVERIFY(!form->isVisible());
        QCOMPARE(CountingAllocator::releases, 6);
        form->close();
        QCOMPARE(CountingAllocator::releases, 6);
    }

    void startUpWithoutWorkAreasEndsWithStatusOne() {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start-without-work-areas")});
        QVERIFY(child.waitForFinished(30000));
        const QString printed = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(printed, QStringLiteral("box: ヌビラカ Editor|作業領域の確保に失敗しました。|3\n"
                                         "released\nreleased\nreleased\n"));
    }
};

// The child of startUpWithoutWorkAreasEndsWithStatusOne: the fourth area cannot be had.
static int StartWithoutWorkAreas(int argc, char** argv) {
    QApplication application(argc, argv);
    SetUpApplication(application);
    CountingAllocator::Install(4);
    CountingAllocator::announce = true;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("box: %s|%s|%d\n", qPrintable(box->windowTitle()), qPrintable(box->text()),
                        int(box->icon()));
            std::fflush(stdout);
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start(10);
    TForm1 form;
    form.show();
    std::printf("shown\n");
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--start-without-work-areas") {
        return StartWithoutWorkAreas(argc, argv);
    }
    return RunWindowSuite<WindowTest>(argc, argv);
}

#include "window_test.moc"
