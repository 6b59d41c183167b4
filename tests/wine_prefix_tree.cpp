/*
 * Builds Wine prefix folders and user.reg files below a temporary home and points the environment
 * at it. AddPrefix makes the folders first, then sends the registry text from UserRegNaming
 * through Write, and sets the file's age last. The variables PrefixHome changes come back through
 * its SavedVariable members when it is destroyed.
 */
#include "tests/wine_prefix_tree.h"

#include <cstdlib>
#include <fstream>

#include "engine/save_file.h"

namespace testing_support {

namespace fs = std::filesystem;

SavedVariable::SavedVariable(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    // Copied into a string, since a later setenv may invalidate getenv's pointer. An unset
    // variable stays empty here, distinct from one set to "".
    if (value != nullptr) value_ = value;
}

SavedVariable::~SavedVariable() {
    if (value_) {
        setenv(name_, value_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

const std::string UserRegHeader =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "[Control Panel\\\\Desktop] 1700000000\n"
    "@=\"C:\\\\wrong\"\n"
    "\n";

// ヌビラカ as Wine writes it: UTF-16 escapes.
const std::string GameKeyLine =
    "[Software\\\\Marevolta\\\\\\x30cc\\x30d3\\x30e9\\x30ab] 1700000001\n";

std::string UserRegNaming(const std::string& escapedWindowsPath) {
    return UserRegHeader + GameKeyLine + "@=\"" + escapedWindowsPath + "\"\n";
}

std::string UserRegWithoutTheGame() {
    return UserRegHeader;
}

// The SavedVariable members are initialised before this body runs, so they hold the old values.
PrefixHome::PrefixHome() {
    setenv("HOME", Utf8(Path()).c_str(), 1);
    unsetenv("WINEPREFIX");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

fs::path PrefixHome::Path(const std::string& relative) const {
    return Path() / engine::PathFromUtf8(relative);
}

std::string PrefixHome::Utf8Of(const std::string& relative) const {
    return Utf8(Path(relative));
}

void PrefixHome::AddPrefix(const std::string& relative, const std::string& game,
                           std::chrono::minutes age) {
    fs::create_directories(Path(relative + "/drive_c/Games/" + game));
    fs::create_directories(Path(relative + "/dosdevices"));
    fs::create_directory_symlink("../drive_c", Path(relative + "/dosdevices/c:"));
    // Four backslashes in the source are two in the file, the registry's escape for one: game X
    // gives @="C:\\Games\\X".
    Write(relative + "/user.reg", UserRegNaming("C:\\\\Games\\\\" + game));
    // After Write, which would otherwise leave the current time on the file.
    SetModifiedAgo(Path(relative + "/user.reg"), age);
}

std::string PrefixHome::GameFolderOf(const std::string& relative, const std::string& game) const {
    return Utf8(fs::canonical(Path(relative + "/drive_c/Games/" + game)));
}

void PrefixHome::Write(const std::string& relative, const std::string& text) const {
    fs::create_directories(Path(relative).parent_path());
    std::ofstream(Path(relative), std::ios::binary | std::ios::trunc) << text;
}

void PrefixHome::Link(const std::string& target, const std::string& relative) const {
    fs::create_directories(Path(relative).parent_path());
    fs::create_directory_symlink(engine::PathFromUtf8(target), Path(relative));
}

}  // namespace testing_support
