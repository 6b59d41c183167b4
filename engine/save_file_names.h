// What both platforms' file layers share: the names of the temporaries
// WriteFileReplacing makes, and the judgements made on what a read found.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/save_file.h"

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

// The last check's verdict on the file read again: `got` bytes into `now`,
// one more asked for than it held, a file of the identity and length the
// check names. `lengthChanged` is asked only of a read cut short.
template <class LengthChanged>
Replacement JudgeCheckRead(const ReplacementCheck& check, const std::vector<std::uint8_t>& now,
                           std::size_t got, LengthChanged lengthChanged) {
    // Cut short since (a game writing its save anew), or a read that failed.
    if (got < check.Holds.size())
        return lengthChanged() ? Replacement::Changed : Replacement::Failed;
    return got == check.Holds.size() &&
                   std::equal(check.Holds.begin(), check.Holds.end(), now.begin())
               ? Replacement::Replaced
               : Replacement::Changed;
}

// Whether a file that `readAt(offset, into, count)` reads holds exactly
// `bytes`, read in pieces and given up at the first that differs.
template <class ReadAt>
bool HoldsPieceByPiece(std::span<const std::uint8_t> bytes, ReadAt readAt) {
    std::array<std::uint8_t, ComparedPieceBytes> piece{};
    for (std::size_t at = 0; at < bytes.size(); at += piece.size()) {
        const std::size_t count = std::min(piece.size(), bytes.size() - at);
        if (readAt(static_cast<std::int64_t>(at), piece.data(), count) != count ||
            !std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(count),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
            return false;
        }
    }
    // Nothing past them: a file grown since holds more.
    return readAt(static_cast<std::int64_t>(bytes.size()), piece.data(), 1) == 0;
}

}  // namespace engine
