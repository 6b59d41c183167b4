// The one way to read the save as it is now, for Select and for the restore
// alike: one whole save the game wrote, never part of one and part of the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/save_file.h"

namespace engine {

enum class SaveReading {
    Whole,         // `bytes` holds the file, one whole save
    NotOpened,     // it does not open for reading and writing
    BeingWritten,  // the game kept writing it: nothing to take
    // Longer than MaxSaveFileLength, no save of the game: `bytes` holds only
    // as much of its start as the image takes.
    TooLong,
};

// The save at `path` into `bytes`, and which file it was and how long.
SaveReading ReadSaveAsItIsNow(const std::string& path, std::vector<std::uint8_t>& bytes,
                              FileStatus& status);

}  // namespace engine
