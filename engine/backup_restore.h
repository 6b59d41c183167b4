// Going back to a copy in a save's history: the copies with what each holds,
// and the step that puts one in the save's place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/save_engine.h"
#include "engine/system_error.h"

namespace engine {

struct RestorePoint {
    std::string Path;   // the copy's file
    std::string Taken;  // when it was taken: "2026/12/20 10:01:03"
    // Where the copy's blocks are located: its gold, and its HP as the field shows it.
    std::optional<Word16> Gold;
    std::optional<Word16> Hp;
    bool First = false;      // the oldest copy: the save as the editor first saw it
    bool SameAsNow = false;  // the same bytes as the save holds now
};

// The copies of the save in its history, newest first.
std::vector<RestorePoint> RestorePointsOf(const std::string& saveFileName);

enum class RestoreOutcome {
    Restored,
    // The save does not open for reading and writing, or another program
    // holds it so that it cannot be replaced: nothing was changed.
    SaveNotOpened,
    // The game kept writing the save, or saved again before it could be
    // replaced: nothing was replaced.
    SaveBeingWritten,
    // Nothing was replaced: the copy could not be read, the save as it is now
    // not be added to the history, its file has other names too, or the
    // replacing failed.
    Failed,
};

// The save as it is now goes into its history first (the history's rules
// hold); then the copy's bytes replace the file the save's name leads to, in
// one step, only while it still holds what was filed. What the game writes
// into the old file in the moment of that step is filed too. Whether or not
// the save's blocks can be located: a save the game damaged is one to go back
// from. A restore that will be refused files nothing. On SaveNotOpened or
// Failed, `cause` (where given) says why, where the system said.
RestoreOutcome RestoreFromCopy(const std::string& saveFileName, const std::string& copyPath,
                               SystemError* cause = nullptr);

}  // namespace engine
