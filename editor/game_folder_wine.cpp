// Elsewhere than Windows the game runs under Wine, whose registry is the
// prefix's user.reg.
#include "editor/game_folder.h"

namespace editor {

std::optional<std::string> GameFolderAt(std::string_view key) {
    return wine_registry::GameFolderIn(wine_registry::PrefixFromEnvironment(), key);
}

}  // namespace editor
