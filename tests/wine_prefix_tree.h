// Wine prefixes laid out as Wine, Steam, Lutris and Bottles lay them out, in
// a home folder of the test's own.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/engine_test_support.h"

namespace testing_support {

// Restores an environment variable when it goes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name);
    ~SavedVariable();
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

// The start of a user.reg as Wine writes it, with another key's default
// value, and the line that opens the game's key.
extern const std::string UserRegHeader;
extern const std::string GameKeyLine;
// A user.reg as Wine writes it, with another key's default value before the
// game's key, whose default value is the escaped Windows path given.
std::string UserRegNaming(const std::string& escapedWindowsPath);
// The same without the game's key.
std::string UserRegWithoutTheGame();

// A home folder of the test's own: $HOME names it and $WINEPREFIX,
// $XDG_DATA_HOME and $XDG_CONFIG_HOME are unset while it lasts.
class PrefixHome {
public:
    PrefixHome();

    const std::filesystem::path& Path() const { return dir_.Path(); }
    std::filesystem::path Path(const std::string& relative) const;
    // The absolute path in UTF-8.
    std::string Utf8Of(const std::string& relative) const;

    // A prefix at `relative` whose drive C holds the folder Games\<game> and
    // whose user.reg names it, last written `age` ago.
    void AddPrefix(const std::string& relative, const std::string& game,
                   std::chrono::minutes age = std::chrono::minutes{1});
    // The folder GameFolder gives for that prefix, as a real path.
    std::string GameFolderOf(const std::string& relative, const std::string& game) const;

    // A file at `relative` with this text, its folders made.
    void Write(const std::string& relative, const std::string& text) const;
    // A link at `relative` to `target`, its folders made.
    void Link(const std::string& target, const std::string& relative) const;

private:
    TempDir dir_;
    SavedVariable home_{"HOME"};
    SavedVariable wineprefix_{"WINEPREFIX"};
    SavedVariable dataHome_{"XDG_DATA_HOME"};
    SavedVariable configHome_{"XDG_CONFIG_HOME"};
};

}  // namespace testing_support
