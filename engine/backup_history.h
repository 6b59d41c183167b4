// The backup history: a copy of the save at every Select that located its
// blocks, kept in a folder beside the save, each copy under the save's own
// name in a folder named for the moment it was taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system_error.h"

namespace engine {

inline constexpr const char* BackupHistoryFolderName = "ヌビラカ Editor バックアップ";
inline constexpr std::size_t BackupHistoryCopiesPerSave = 30;

// The history folder beside a save file.
std::string BackupHistoryFolder(const std::string& saveFileName);

// Adds `bytes` to the save's history, unless one of its copies already holds
// them; then keeps the oldest copy and the newest others up to the bound.
// Removes the leftovers of a run that was killed while it wrote there. False,
// with its cause, when the history has no copy of these bytes.
FileResult AddToBackupHistory(const std::string& saveFileName,
                              const std::vector<std::uint8_t>& bytes);

// Whether the history folder beside the save stands, a folder and no link.
bool HasBackupHistory(const std::string& saveFileName);

// One copy in a save's history: its file, and its folder's name, which says
// when it was taken ("2026-12-20 10-01-03.123").
struct HistoryCopy {
    std::string Path;
    std::string Stamp;
};
// The copies of the save in its history, oldest first. Nothing is changed.
std::vector<HistoryCopy> BackupCopiesOf(const std::string& saveFileName);

// Whether a folder's name is the history's, as the file system compares
// names (without regard to case on Windows).
bool IsHistoryFolderName(std::string_view name);

// The save a file in a history belongs to, by the path as given: the save of
// its name beside the innermost history folder it lies in. Nothing for a
// file in no history folder.
std::optional<std::string> SaveOfBackupCopy(const std::string& fileName);

}  // namespace engine

namespace engine {

// Whether the file lies in a history folder, directly or in a copy's folder.
bool IsInBackupHistory(const std::string& fileName);

}  // namespace engine
