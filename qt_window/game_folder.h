// The game's folder, which its installer records as the default value of
// HKEY_CURRENT_USER\Software\Marevolta\ヌビラカ. The open dialog starts there;
// a missing or unusable value is ignored without a word.
#pragma once

#include <QString>
#include <optional>

inline const QString GameRegistryKey = QStringLiteral(u"Software\\Marevolta\\ヌビラカ");

// A value needing more than this many bytes in the game's code page is not used.
inline constexpr int GameFolderMaxBytes = 259;

std::optional<QString> GameFolder();

// Under Wine the registry is a text file in the prefix. These read it.
namespace wine_registry {

QString PrefixFromEnvironment();

// The default value of `key` (relative to HKEY_CURRENT_USER) in a user.reg text.
std::optional<QString> DefaultValue(const QString& userReg, const QString& key);

// A Windows path such as C:\Games\x, as the folder the prefix maps it to.
std::optional<QString> MapWindowsPath(const QString& prefix, const QString& windowsPath);

std::optional<QString> GameFolderIn(const QString& prefix);

}  // namespace wine_registry
