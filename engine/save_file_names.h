// The names of the temporaries WriteFileReplacing makes, shared by both
// platforms' file layers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// How much of a file FileHolds reads and compares at a time.
inline constexpr std::size_t ComparedPieceBytes = 16 * 1024;

// Fresh names tried for one temporary; the platform's exclusive create
// refuses any name that already stands.
inline constexpr int TemporaryNameTries = 16;

// A new random name of the form IsTemporaryName accepts.
std::string NewTemporaryName();

// The system's name of a file, in the platform's own characters.
using SystemName = std::filesystem::path::string_type;

// A temporary this process just made, under a name no one else had: listed
// until it is renamed over its target or removed, so that a command's end
// (RemoveLiveTemporaries) and an end by a signal remove it too.
class LiveTemporary {
public:
    explicit LiveTemporary(const SystemName& name);
    // Removes it unless it was renamed; one whose removal fails stays listed.
    ~LiveTemporary();
    LiveTemporary(const LiveTemporary&) = delete;
    LiveTemporary& operator=(const LiveTemporary&) = delete;

    // It stands at its target's name now: nothing is left to remove.
    void Renamed() { renamed_ = true; }

private:
    const SystemName& name_;
    int slot_ = -1;  // not listed: no room, or a name too long
    bool renamed_ = false;
};

// What a signal's handler calls: each listed temporary is removed, and
// nothing else is done; safe in a POSIX signal handler and on another thread.
void RemoveListedTemporaries();

// Each platform's own: the removal by name, true once nothing stands there
// (on POSIX safe in a signal handler), and the handlers, installed once, that
// call RemoveListedTemporaries before the process ends by a signal.
bool RemoveTemporaryNamed(const SystemName::value_type* name);
void RemoveTemporariesOnEndingSignals();

}  // namespace engine
