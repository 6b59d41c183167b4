// Which files are the history's own: a copy picked there is not to be edited
// in place, nor to get a backup and a history of its own there.
#include <algorithm>
#include <filesystem>
#include <optional>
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
    const auto inHistory = [&history](const std::filesystem::path& file) {
        const std::filesystem::path folder = file.parent_path();
        return std::any_of(folder.begin(), folder.end(), [&](const std::filesystem::path& name) {
            return Folded(Utf8FromPath(name)) == history;
        });
    };
    // Lexically: ".." leads out of a folder, not into it.
    if (inHistory(PathFromUtf8(fileName).lexically_normal())) return true;
    // Where it really is: a link to a copy's folder, or to the copy, leads into the history.
    const std::optional<std::string> final = FinalPath(fileName);
    return final && inHistory(PathFromUtf8(*final));
}

}  // namespace engine
