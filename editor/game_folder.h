// The game's folder, which its installer records as the default value of
// HKEY_CURRENT_USER\Software\Marevolta\ヌビラカ. The open dialog starts there;
// a missing or unusable value is ignored without a word. Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace editor {

inline constexpr std::string_view GameRegistryKey = "Software\\Marevolta\\ヌビラカ";

// The value is read into a buffer of this many bytes, its terminating zero included.
inline constexpr int GameFolderBufferBytes = 260;

// Bytes the UTF-8 text takes in code page 932: one for ASCII and half-width kana, two otherwise.
int Cp932Length(std::string_view utf8);

// The value's text up to its first zero, when that is not empty and fits the
// buffer with its zero.
std::optional<std::string> UsableFolder(std::optional<std::string> value);

// From the platform's store: the registry on Windows; elsewhere the user.reg
// of $WINEPREFIX, else of the most recently used of the prefixes that Wine,
// Steam, Lutris and Bottles keep that gives one (see game_folder_wine.h).
std::optional<std::string> GameFolder();

// The same for the default value of any key under HKEY_CURRENT_USER.
std::optional<std::string> GameFolderAt(std::string_view key);

// Registry and file names compare so: ASCII letters without regard to case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Under Wine the registry is a text file in the prefix. These read it.
namespace wine_registry {

// The default value of `key` (relative to HKEY_CURRENT_USER) in a user.reg text.
std::optional<std::string> DefaultValue(std::string_view userReg, std::string_view key);

// A Windows path such as C:\Games\x, as the folder the prefix maps it to.
std::optional<std::string> MapWindowsPath(const std::string& prefix, std::string_view windowsPath);

std::optional<std::string> GameFolderIn(const std::string& prefix,
                                        std::string_view key = GameRegistryKey);

}  // namespace wine_registry

}  // namespace editor
