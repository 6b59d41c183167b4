// The backup copy beside the save file.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/backup_history.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/system_error.h"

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
    // A run killed while it wrote here left its temporary beside the save.
    RemoveLeftoverTemporaries(Utf8FromPath(PathFromUtf8(State.SaveFileName).parent_path()));
    // Both from the bytes the blocks were located in, never from a second read.
    FileResult bakMade(true);
    const std::string backup = BackupFileName(State.SaveFileName);
    std::error_code error;
    // A backup name that is one of the save file's own stays as it is.
    if (backup != State.SaveFileName &&
        !std::filesystem::equivalent(PathFromUtf8(State.SaveFileName), PathFromUtf8(backup),
                                     error)) {
        bakMade = WriteFileReplacing(State.FileBytes.data(), State.FileBytes.size(), backup);
    }
    const FileResult copyMade = AddToBackupHistory(State.SaveFileName, State.FileBytes);
    if (bakMade && copyMade) return;
    // Select has ended with the values shown; the player must know before
    // an Execute which way back is missing, and why: the .BAK's cause where
    // it failed, as both usually fail for the same one.
    const char* which = !bakMade && !copyMade ? messages::NeitherBackupMade
                        : !bakMade            ? messages::BakNotMade
                                              : messages::HistoryCopyNotMade;
    ShowMessage(WithCause(std::string(messages::BackupFailed) + "\n" + which,
                          !bakMade ? bakMade.Error() : copyMade.Error()),
                MessageIcon::Exclamation);
}

}  // namespace engine
