// The window in each common style at the layout's sizes: every number field
// shows the digits of any value up to 65535 and every tick box its text, in
// full. What shows is read from the drawn pixels, against the font's metrics.
// And the window's own icon and the desktop entry it belongs to.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "editor/form_layout.h"
#include "engine/save_engine.h"
#include "qt_window/Unit1.h"
#include "qt_window/application_setup.h"
#include "qt_window/tcspinedit.h"
#include "tests/screenshot.h"
#include "tests/window_suite.h"

namespace {

// The pixels that differ between two pictures of one widget, within a rectangle.
QRect Difference(const QImage& a, const QImage& b, const QRect& within) {
    QRect changed;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The widest text of a value up to 65535 in this font.
QString WidestValue(const QFont& font) {
    static QHash<QString, QString> known;
    if (!known.contains(font.key())) {
        const QFontMetrics metrics(font);
        QString widest;
        for (int value = 0; value <= editor::WordRange.Maximum; ++value) {
            const QString text = QString::number(value);
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
        }
        known.insert(font.key(), widest);
    }
    return known.value(font.key());
}

QString Description(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

}  // namespace

class WindowStyleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    // Builds the window under the style, as a start with that style would.
    void ShowIn(const QString& styleName) {
        QStyle* style = QStyleFactory::create(styleName);
        QVERIFY2(style != nullptr, qPrintable(styleName + QStringLiteral(" is not installed")));
        QApplication::setStyle(style);
        engine::FreeWorkAreas();
        engine::State = engine::EngineState{};
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    static void Styles() {
        QTest::addColumn<QString>("style");
        for (const char* name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private slots:
    void cleanup() {
        if (form) form->close();
        form.reset();
    }

    void everyFieldShowsEveryValueInFull_data() { Styles(); }
    void everyFieldShowsEveryValueInFull() {
        QFETCH(QString, style);
        ShowIn(style);
        for (int number = 1; number <= editor::NumberFieldCount; ++number) {
            auto* field = form->findChild<TCSpinEdit*>(QStringLiteral("CSpinEdit%1").arg(number));
            auto* edit = field->findChild<QLineEdit*>();
            const QFontMetrics metrics(edit->font());
            const QString widest = WidestValue(edit->font());
            const QString name = field->objectName();

            // The text's place clear of the buttons, and wide enough: Qt keeps
            // 2 pixels each side of a line edit's text and 1 for the cursor.
            QStyleOptionSpinBox option;
            option.initFrom(field);
            option.frame = field->hasFrame();
            option.buttonSymbols = field->buttonSymbols();
            option.subControls = QStyle::SC_All;
            for (const auto button : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
                const QRect place =
                    field->style()->subControlRect(QStyle::CC_SpinBox, &option, button, field);
                QVERIFY2(!place.intersects(edit->geometry()),
                         qPrintable(name + u' ' + Description(place) + QStringLiteral(" over ") +
                                    Description(edit->geometry())));
            }
            const QRect textPlace = edit->contentsRect() - edit->textMargins();
            QVERIFY2(textPlace.width() - 2 * 2 - 1 >= metrics.horizontalAdvance(widest),
                     qPrintable(name + QStringLiteral(": room ") + Description(textPlace)));

            // The digits as drawn: every column and row of their ink.
            field->SetText(std::string());
            const QImage empty = Picture(*field);
            field->SetText(widest.toStdString());
            const QImage shown = Picture(*field);
            const QRect ink = Difference(empty, shown, edit->geometry());
            const QRect expected = metrics.tightBoundingRect(widest);
            QVERIFY2(
                ink.width() >= expected.width() - 1 && ink.height() >= expected.height() - 1,
                qPrintable(name + u' ' + widest + QStringLiteral(": drawn ") + Description(ink) +
                           QStringLiteral(", ink ") + Description(expected)));
        }
    }

    // The buttons, wherever the style puts them, still step the value.
    void theButtonsStepTheValue_data() { Styles(); }
    void theButtonsStepTheValue() {
        QFETCH(QString, style);
        ShowIn(style);
        auto* field = form->findChild<TCSpinEdit*>(QStringLiteral("CSpinEdit1"));
        field->SetValue(5);
        QStyleOptionSpinBox option;
        option.initFrom(field);
        option.frame = field->hasFrame();
        option.subControls = QStyle::SC_All;
        auto press = [&](QStyle::SubControl button) {
            const QRect place =
                field->style()->subControlRect(QStyle::CC_SpinBox, &option, button, field);
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, place.center());
            return field->text();
        };
        QCOMPARE(press(QStyle::SC_SpinBoxUp), QStringLiteral("6"));
        QCOMPARE(press(QStyle::SC_SpinBoxDown), QStringLiteral("5"));
    }

    void everyTickBoxShowsItsTextAndMarkInFull_data() { Styles(); }
    void everyTickBoxShowsItsTextAndMarkInFull() {
        QFETCH(QString, style);
        ShowIn(style);
        for (int number = 1; number <= editor::TickBoxCount; ++number) {
            auto* box = form->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(number));
            const QString text = box->text();
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = text;
            const QRect mark =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            QVERIFY2(box->rect().contains(mark), qPrintable(text + u' ' + Description(mark)));

            box->setText(QString());
            const QImage empty = Picture(*box);
            box->setText(text);
            const QImage shown = Picture(*box);
            const QRect ink = Difference(empty, shown, box->rect());
            const QRect expected = QFontMetrics(box->font()).tightBoundingRect(text);
            QVERIFY2(ink.width() >= expected.width() - 1 && ink.height() >= expected.height() - 1,
                     qPrintable(text + QStringLiteral(": drawn ") + Description(ink) +
                                QStringLiteral(", ink ") + Description(expected)));
            QVERIFY2(!ink.intersects(mark), qPrintable(text));
        }
    }

    // The desktop shows the menu entry's name and icon for the window.
    void theWindowBelongsToItsDesktopEntry() {
        const QFileInfo entry(QStringLiteral(EDITOR_DESKTOP_ENTRY));
        QFile file(entry.filePath());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(entry.filePath()));
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entry.fileName());
        QStringList icons;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Icon=")) icons << QString::fromUtf8(line.mid(5));
        QCOMPARE(icons, QStringList{QGuiApplication::desktopFileName()});
    }

    // The built-in icon in every size built in, even where the theme has one
    // of that name (an installed editor): no theme is read at start. The
    // window shows it.
    void theIconIsTheBuiltInOne() {
        const QString name = QGuiApplication::desktopFileName();
        QTemporaryDir themes;
        QVERIFY(QDir(themes.path()).mkpath(QStringLiteral("with/48x48/apps")));
        QFile index(themes.filePath(QStringLiteral("with/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(
            "[Icon Theme]\nName=probe\nDirectories=48x48/apps\n\n"
            "[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QImage red(48, 48, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(
            themes.filePath(QStringLiteral("with/48x48/apps/") + name + QStringLiteral(".png"))));
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("with"));
        QVERIFY(QIcon::hasThemeIcon(name));

        QList<QSize> builtInSizes;
        QDirIterator files(QStringLiteral(":/window-icon"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QImage file(files.next());
            QVERIFY2(!file.isNull(), qPrintable(files.filePath()));
            QCOMPARE(files.fileName(), name + QStringLiteral(".png"));
            builtInSizes << file.size();
        }
        QVERIFY(builtInSizes.size() > 1);
        std::sort(builtInSizes.begin(), builtInSizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QList<QSize> iconSizes = ApplicationIcon().availableSizes();
        std::sort(iconSizes.begin(), iconSizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(iconSizes, builtInSizes);

        ShowIn(QStringLiteral("Fusion"));
        QCOMPARE(form->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        for (const QSize& size : builtInSizes) {
            const QString file =
                QStringLiteral(":/window-icon/%1x%2/").arg(size.width()).arg(size.height()) + name +
                QStringLiteral(".png");
            QCOMPARE(form->windowIcon().pixmap(size).toImage().convertToFormat(
                         QImage::Format_ARGB32_Premultiplied),
                     QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        // Between the sizes built in, the next larger one made smaller.
        QCOMPARE(form->windowIcon().pixmap(QSize(20, 20)).size(), QSize(20, 20));
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    }

    // After 推奨 the player sees the recommended values in their fields, the
    // rest still 0, and each tick box's mark as the window starts with it.
    // Also saved for a person to look at.
    void theRecommendedValuesAndTheTicksAreDrawn_data() { Styles(); }
    void theRecommendedValuesAndTheTicksAreDrawn() {
        QFETCH(QString, style);
        ShowIn(style);
        form->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        const char* const shownValues[] = {"65535", "999", "50", "0", "0", "65535", "0"};
        const bool shownTicks[] = {true, true, true, false, true, false};

        for (int number = 1; number <= editor::NumberFieldCount; ++number) {
            auto* field = form->findChild<TCSpinEdit*>(QStringLiteral("CSpinEdit%1").arg(number));
            auto* edit = field->findChild<QLineEdit*>();
            const QString expected = QString::fromLatin1(shownValues[number - 1]);
            const QString name = field->objectName() + u' ' + expected;
            const std::string was = field->text().toStdString();
            const QImage shown = Picture(*field);
            field->SetText(std::string());
            const QImage empty = Picture(*field);
            field->SetText(expected.toStdString());
            const QImage drawnAsExpected = Picture(*field);
            field->SetText(was);

            // Digits of the expected text's width, and those very pixels.
            const QRect ink = Difference(empty, shown, edit->geometry());
            const QRect digits = QFontMetrics(edit->font()).tightBoundingRect(expected);
            QVERIFY2(std::abs(ink.width() - digits.width()) <= 1 &&
                         std::abs(ink.height() - digits.height()) <= 1,
                     qPrintable(name + QStringLiteral(": drawn ") + Description(ink) +
                                QStringLiteral(", ink ") + Description(digits)));
            QVERIFY2(Difference(drawnAsExpected, shown, edit->geometry()).isEmpty(),
                     qPrintable(name));
        }

        for (int number = 1; number <= editor::TickBoxCount; ++number) {
            auto* box = form->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(number));
            const bool expected = shownTicks[number - 1];
            const QString name = box->objectName();
            const bool was = box->isChecked();
            const QImage shown = Picture(*box);
            box->setChecked(true);
            const QImage ticked = Picture(*box);
            box->setChecked(false);
            const QImage unticked = Picture(*box);
            box->setChecked(was);

            QStyleOptionButton option;
            option.initFrom(box);
            const QRect mark =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            QVERIFY2(!Difference(ticked, unticked, mark).isEmpty(),
                     qPrintable(name + QStringLiteral(": no mark drawn")));
            QVERIFY2(Difference(expected ? ticked : unticked, shown, box->rect()).isEmpty(),
                     qPrintable(name + (expected ? QStringLiteral(" not drawn ticked")
                                                 : QStringLiteral(" not drawn unticked"))));
        }
        SaveScreenshot(*form, QStringLiteral("editor-window-") + style.toLower());
    }
};

int main(int argc, char** argv) {
    return RunWindowSuite<WindowStyleTest>(argc, argv);
}

#include "window_style_test.moc"
