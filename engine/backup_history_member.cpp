// Which files are the history's own: a copy picked there is not to be edited
// in place, nor to get a backup and a history of its own there.
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/backup_history.h"
#include "engine/save_file.h"

namespace engine {

namespace {

// As the file system tells folder names apart: Windows ignores the case.
std::string Folded(std::string name) {
#ifdef _WIN32
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
#endif
    return name;
}

}  // namespace

bool IsInBackupHistory(const std::string& fileName) {
    const std::string history = Folded(BackupHistoryFolderName);
    // Lexically: ".." leads out of a folder, not into it.
    const std::filesystem::path folder = PathFromUtf8(fileName).lexically_normal().parent_path();
    return std::any_of(folder.begin(), folder.end(), [&](const std::filesystem::path& name) {
        return Folded(Utf8FromPath(name)) == history;
    });
}

}  // namespace engine
