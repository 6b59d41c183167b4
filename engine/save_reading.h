// The one way to read the save as it is now, for Select and for the restore
// alike: one whole save the game wrote, never part of one and part of the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/save_file.h"

namespace engine {

enum class SaveReading {
    Whole,      // `bytes` holds the file, one whole save
    NotOpened,  // it does not open for reading and writing
    // A writer holds it open (the lease was refused for SelectWaitsForWriter,
    // or Windows' probe failed), it is empty, or its length or times kept
    // changing: nothing taken, `bytes` empty.
    BeingWritten,
    // Longer than MaxSaveFileLength, no save of the game: `bytes` holds only
    // as much of its start as the image takes.
    TooLong,
};

// The save at `path` into `bytes`, and which file it was and how long. On
// Linux one read under a read lease; where no lease is had, by the file's
// times (save_engine.h: SelectChangeMargin). It must open for writing as
// well, yet is not held open so while it is read. When NotOpened, `error`
// (where given) says why.
SaveReading ReadSaveAsItIsNow(const std::string& path, std::vector<std::uint8_t>& bytes,
                              FileStatus& status, SystemError* error = nullptr);

}  // namespace engine
