// The backup copy beside the save file.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/save_engine.h"
#include "engine/save_file.h"

namespace engine {

// ---- Backup copy ---------------------------------------------------------

namespace {

constexpr std::size_t DroppedBytes = 4;  // the dot and a three-letter extension
constexpr const char* BackupSuffix = ".BAK";

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string BackupFileName(const std::string& saveFileName) {
    const std::size_t size = saveFileName.size();
    // Cut only where the cut stays inside the file's own name and between characters.
    const bool cutIsClean =
        size > DroppedBytes &&
        std::none_of(saveFileName.end() - DroppedBytes, saveFileName.end(), IsSeparator) &&
        !IsUtf8Continuation(saveFileName[size - DroppedBytes]);
    const std::string kept =
        cutIsClean ? saveFileName.substr(0, size - DroppedBytes) : saveFileName;
    return kept + BackupSuffix;
}

void MakeBackup() {
    const std::string backup = BackupFileName(State.SaveFileName);
    std::error_code error;
    if (backup == State.SaveFileName ||
        std::filesystem::equivalent(PathFromUtf8(State.SaveFileName), PathFromUtf8(backup),
                                    error)) {
        return;  // the backup's name is one of the save file's own: it stays as it is
    }
    CopyFileReplacing(State.SaveFileName, backup);
}

}  // namespace engine
