// The game's folder as read from a Wine prefix's user.reg.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "qt_window/game_folder.h"

namespace {

const QByteArray Header =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Control Panel\\\\Desktop] 1700000000\n"
    "#time=1d9f0a3b2c4d5e6\n"
    "@=\"C:\\\\wrong\"\n"
    "\n";

// The game's key as Wine writes it: ヌビラカ as UTF-16 escapes.
const QByteArray GameKey = "[Software\\\\Marevolta\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1700000001\n";

}  // namespace

class GameFolderTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir prefix;

    void MakeFolder(const QString& relative) const {
        QVERIFY(QDir(prefix.path()).mkpath(relative));
    }
    void WriteUserReg(const QByteArray& text) const {
        QFile file(prefix.filePath(QStringLiteral("user.reg")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void initTestCase() {
        MakeFolder(QStringLiteral("drive_c/Games/Nubiraka"));
        MakeFolder(QStringLiteral("drive_c/ゲーム"));
        MakeFolder(QStringLiteral("drive_c/éb"));
        MakeFolder(QStringLiteral("dosdevices"));
        MakeFolder(QStringLiteral("drive_d"));
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix.filePath("dosdevices/c:")));
    }

    void readsTheDefaultValueOfTheGameKey_data() {
        QTest::addColumn<QByteArray>("userReg");
        QTest::addColumn<QString>("folder");  // relative to the prefix; empty: none
        const QString games = QStringLiteral("drive_c/Games/Nubiraka");
        QTest::newRow("plain") << Header + GameKey + "@=\"C:\\\\Games\\\\Nubiraka\"\n" << games;
        QTest::newRow("other values and comments first")
            << Header + GameKey +
                   "#time=1d9\n\"InstallPath\"=\"C:\\\\wrong\"\n@=\"C:\\\\Games\\\\Nubiraka\"\n"
            << games;
        QTest::newRow("key in another case")
            << Header + "[software\\\\MAREVOLTA\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1\n" +
                   "@=\"C:\\\\Games\\\\Nubiraka\"\n"
            << games;
        QTest::newRow("expandable string")
            << Header + GameKey + "@=str(2):\"C:\\\\Games\\\\Nubiraka\"\n"
            << games;
        QTest::newRow("Japanese folder") << Header + GameKey + "@=\"c:\\\\\\x30b2\\x30fc\\x30e0\"\n"
                                         << QStringLiteral("drive_c/ゲーム");
        QTest::newRow("four hex digits before a hex digit")
            << Header + GameKey + "@=\"C:\\\\\\x00e9b\"\n"
            << QStringLiteral("drive_c/éb");
        QTest::newRow("folder names in another case")
            << Header + GameKey + "@=\"C:\\\\GAMES\\\\nubiraka\\\\\"\n"
            << games;
        QTest::newRow("CRLF lines") << Header + GameKey + "@=\"C:\\\\Games\\\\Nubiraka\"\r\n"
                                    << games;

        QTest::newRow("no key") << Header << QString();
        QTest::newRow("key without default value")
            << Header + GameKey + "\"Path\"=\"C:\\\\Games\\\\Nubiraka\"\n"
            << QString();
        QTest::newRow("default value of the next key")
            << Header + GameKey + "\n[Software\\\\Other] 1\n@=\"C:\\\\Games\\\\Nubiraka\"\n"
            << QString();
        QTest::newRow("not a string") << Header + GameKey + "@=dword:00000001\n" << QString();
        QTest::newRow("hex value") << Header + GameKey + "@=hex(2):43,00,3a,00\n" << QString();
        QTest::newRow("unterminated string") << Header + GameKey + "@=\"C:\\\\Games\\\\Nubiraka\n"
                                             << QString();
        QTest::newRow("drive without a link") << Header + GameKey + "@=\"D:\\\\Games\"\n"
                                              << QString();
        QTest::newRow("missing folder") << Header + GameKey + "@=\"C:\\\\Nowhere\"\n" << QString();
        QTest::newRow("not a drive path") << Header + GameKey + "@=\"\\\\\\\\server\\\\share\"\n"
                                          << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void readsTheDefaultValueOfTheGameKey() {
        QFETCH(QByteArray, userReg);
        QFETCH(QString, folder);
        WriteUserReg(userReg);
        const std::optional<QString> found = wine_registry::GameFolderIn(prefix.path());
        if (folder.isEmpty()) {
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        } else {
            QVERIFY(found);
            QCOMPARE(QDir(*found).canonicalPath(), QDir(prefix.filePath(folder)).canonicalPath());
        }
    }

    void aValueNeedingMoreThan259BytesIsNotUsed() {
        // Counted in the game's code page: the drive 3 bytes, eighty ゲ 160, a backslash 1.
        const QString kana(80, QChar(0x30B2));
        QByteArray escapedKana;
        for (int i = 0; i < 80; ++i)
            escapedKana += "\\x30b2";
        for (const int ascii : {95, 96}) {
            const QByteArray tail(ascii, 'a');
            MakeFolder(QStringLiteral("drive_c/") + kana + u'/' + QString::fromLatin1(tail));
            WriteUserReg(Header + GameKey + "@=\"C:\\\\" + escapedKana + "\\\\" + tail + "\"\n");
            QCOMPARE(wine_registry::GameFolderIn(prefix.path()).has_value(), ascii == 95);
        }
    }

    void noUserRegNoFolder() {
        QTemporaryDir empty;
        QVERIFY(!wine_registry::GameFolderIn(empty.path()));
    }

    void thePrefixComesFromWineprefixOrHome() {
        qputenv("WINEPREFIX", "/somewhere/prefix");
        QCOMPARE(wine_registry::PrefixFromEnvironment(), QStringLiteral("/somewhere/prefix"));
        qunsetenv("WINEPREFIX");
        QCOMPARE(wine_registry::PrefixFromEnvironment(),
                 QDir::homePath() + QStringLiteral("/.wine"));
    }
};

QTEST_GUILESS_MAIN(GameFolderTest)
#include "game_folder_test.moc"
