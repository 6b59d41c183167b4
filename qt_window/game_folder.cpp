#include "qt_window/game_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Bytes the text takes in code page 932: one for ASCII and half-width kana, two otherwise.
int Cp932Length(const QString& text) {
    int bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes += unit < 0x80 || (unit >= 0xFF61 && unit <= 0xFF9F) ? 1 : 2;
    }
    return bytes;
}

std::optional<QString> UsableFolder(const std::optional<QString>& value) {
    if (!value || value->isEmpty() || Cp932Length(*value) > GameFolderMaxBytes) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

#ifdef _WIN32

std::optional<QString> GameFolder() {
    HKEY key = nullptr;
    const std::wstring keyName = GameRegistryKey.toStdWString();
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t buffer[GameFolderMaxBytes + 1] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - sizeof buffer[0];  // keep room for the terminating zero
    const LONG result =
        RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    return UsableFolder(QString::fromWCharArray(buffer));
}

#else

std::optional<QString> GameFolder() {
    return wine_registry::GameFolderIn(wine_registry::PrefixFromEnvironment());
}

#endif

namespace wine_registry {
namespace {

int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value = base;
    if (u >= u'0' && u <= u'9') value = u - u'0';
    if (u >= u'a' && u <= u'f') value = u - u'a' + 10;
    if (u >= u'A' && u <= u'F') value = u - u'A' + 10;
    return value < base ? value : -1;
}

// Reads up to `most` digits from text[at] on and moves `at` past them.
std::optional<QChar> ReadCode(QStringView text, qsizetype& at, int base, int most) {
    int code = 0;
    int count = 0;
    for (; count < most && at < text.size(); ++count, ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0) break;
        code = code * base + digit;
    }
    if (count == 0) return std::nullopt;
    return QChar(static_cast<char16_t>(code));
}

QChar ControlCharacter(QChar escaped) {
    switch (escaped.unicode()) {
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        case u'a':
            return u'\a';
        case u'b':
            return u'\b';
        case u'e':
            return QChar(0x1B);
        case u'f':
            return u'\f';
        case u'v':
            return u'\v';
        default:
            return escaped;  // \\, \", \[ and \] stand for themselves
    }
}

// Reads an escaped text up to an unescaped `terminator`; nothing when it never comes.
// Characters above 127 are written as \x and their UTF-16 code, in up to four hex digits.
std::optional<QString> Unescape(QStringView text, QChar terminator) {
    QString out;
    for (qsizetype at = 0; at < text.size();) {
        const QChar c = text[at++];
        if (c == terminator) return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (at >= text.size()) return std::nullopt;
        std::optional<QChar> code;
        if (text[at] == u'x') {
            code = ReadCode(text, ++at, 16, 4);
        } else if (DigitValue(text[at], 8) >= 0) {
            code = ReadCode(text, at, 8, 3);
        } else {
            code = ControlCharacter(text[at++]);
        }
        if (!code) return std::nullopt;
        out += *code;
    }
    return std::nullopt;
}

}  // namespace

QString PrefixFromEnvironment() {
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix;
}

std::optional<QString> DefaultValue(const QString& userReg, const QString& key) {
    bool inKey = false;
    for (QString line : userReg.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(u'[')) {
            const std::optional<QString> name = Unescape(QStringView(line).mid(1), u']');
            inKey = name && name->compare(key, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey || !line.startsWith(QStringLiteral("@="))) continue;
        QStringView value = QStringView(line).mid(2);
        if (value.startsWith(QStringLiteral("str(2):"))) value = value.mid(7);
        if (!value.startsWith(u'"')) return std::nullopt;  // not a string
        return Unescape(value.mid(1), u'"');
    }
    return std::nullopt;
}

std::optional<QString> MapWindowsPath(const QString& prefix, const QString& windowsPath) {
    static const QRegularExpression drivePath(QStringLiteral("^([A-Za-z]):(\\\\.*)?$"));
    const QRegularExpressionMatch match = drivePath.match(windowsPath);
    if (!match.hasMatch()) return std::nullopt;
    const QString drive =
        prefix + QStringLiteral("/dosdevices/") + match.captured(1).toLower() + u':';
    QString folder = QFileInfo(drive).canonicalFilePath();
    if (folder.isEmpty()) return std::nullopt;
    // Windows names are matched without regard to case, as Wine does.
    for (const QString& part : match.captured(2).split(u'\\', Qt::SkipEmptyParts)) {
        QString next = folder + u'/' + part;
        if (!QFileInfo::exists(next)) {
            const QStringList entries =
                QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return e.compare(part, Qt::CaseInsensitive) == 0;
            });
            if (found == entries.end()) return std::nullopt;
            next = folder + u'/' + *found;
        }
        folder = next;
    }
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    return QDir::cleanPath(folder);
}

std::optional<QString> GameFolderIn(const QString& prefix) {
    QFile file(prefix + QStringLiteral("/user.reg"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<QString> value =
        UsableFolder(DefaultValue(QString::fromUtf8(file.readAll()), GameRegistryKey));
    if (!value) return std::nullopt;
    return MapWindowsPath(prefix, *value);
}

}  // namespace wine_registry
