// Where the game can be installed under Wine on Linux: $WINEPREFIX, ~/.wine,
// and the prefixes that Steam (Proton), Lutris and Bottles keep. Only the
// listed layouts are looked into, one level deep, and only the few files that
// name prefixes are read; nothing is started.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::wine_prefixes {

// The folders the launchers keep their prefixes under, from the environment.
struct Homes {
    std::string Home;        // $HOME
    std::string DataHome;    // $XDG_DATA_HOME when absolute, else ~/.local/share
    std::string ConfigHome;  // $XDG_CONFIG_HOME when absolute, else ~/.config
};
// None without $HOME.
std::optional<Homes> HomesFromEnvironment();

// The library folders a Steam libraryfolders.vdf lists, in its order, in its
// old form ("1" "/path") and its new ("1" { "path" "/path" ... }); none when
// the text is not well formed.
std::optional<std::vector<std::string>> SteamLibraryFolders(std::string_view vdf);

// The `prefix:` under `game:` in a Lutris game configuration (YAML), as
// written; none when it has none, or when its value cannot be read.
std::optional<std::string> LutrisPrefix(std::string_view yaml);

// Every prefix the launchers keep under these folders, ~/.wine included,
// each once, as real paths; those that do not exist are left out.
std::vector<std::string> LauncherPrefixes(const Homes& homes);

// The game's folder from the most recently used of these prefixes whose
// user.reg gives one. A prefix's use is when Wine last wrote its user.reg.
std::optional<std::string> MostRecentGameFolder(const std::vector<std::string>& prefixes,
                                                std::string_view key);

}  // namespace editor::wine_prefixes
