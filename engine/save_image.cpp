// The engine's state, its work areas, the save image and the marker search.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/marker_scan.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/save_reading.h"
#include "engine/second_read.h"
#include "engine/system_error.h"

namespace engine {

EngineState State;

// ---- Work areas ----------------------------------------------------------

namespace {

const WorkAreaAllocator DefaultAllocator{&std::malloc, &std::free};
WorkAreaAllocator Allocator = DefaultAllocator;

}  // namespace

void InstallWorkAreaAllocator(const WorkAreaAllocator& allocator) {
    Allocator = allocator;
}
void InstallDefaultWorkAreaAllocator() {
    Allocator = DefaultAllocator;
}

bool AllocateWorkAreas() {
    for (const ParameterBlock block : AllBlocks) {
        void* area = Allocator.Allocate(static_cast<std::size_t>(BlockLength(block)));
        if (area == nullptr) return false;
        State.BlockBuffer[Index(block)] = static_cast<std::uint8_t*>(area);
    }
    void* image = Allocator.Allocate(static_cast<std::size_t>(SaveImageCapacity));
    if (image == nullptr) return false;
    State.SaveImage = static_cast<std::uint8_t*>(image);
    return true;
}

void FreeWorkAreas() {
    if (State.SaveImage != nullptr) Allocator.Release(State.SaveImage);
    State.SaveImage = nullptr;
    for (auto block = AllBlocks.rbegin(); block != AllBlocks.rend(); ++block) {
        std::uint8_t*& buffer = State.BlockBuffer[Index(*block)];
        if (buffer != nullptr) Allocator.Release(buffer);
        buffer = nullptr;
    }
}

// ---- Save image and marker search ----------------------------------------

void SetSaveFileName(const std::string& path) {
    State.SaveFileName = path;
    State.Located = false;
}

namespace {

std::function<void()>& BetweenReadsProbe() {
    static std::function<void()> probe;
    return probe;
}

std::function<void()>& WhileLeasedProbe() {
    static std::function<void()> probe;
    return probe;
}

void Call(const std::function<void()>& probe) {
    if (probe) probe();
}

// Overwrites `into` with what of the file's `length` bytes could be read;
// never more than a save can be.
void ReadInto(SaveFile& file, std::int64_t length, std::vector<std::uint8_t>& into) {
    into.resize(static_cast<std::size_t>(std::min(length, MaxSaveFileLength)));
    into.resize(file.ReadAt(0, into.data(), into.size()));
}

// Without a lease: a read is whole when the file's length, modification time
// and change time are the same before and after it and its last change is
// older than the file system's time granularity plus SelectChangeMargin, so
// that a write during the read would have moved them. A file changed more
// recently is read again until two reads in a row agree in times and bytes.
// The length stays the one the open found, or the game is writing it anew.
SaveReading ReadByTimes(SaveFile& file, std::int64_t openedLength, std::vector<std::uint8_t>& bytes,
                        FileStatus& status) {
    const std::chrono::nanoseconds settled = file.TimeGranularity() + SelectChangeMargin;
    std::vector<std::uint8_t>& previous = SecondReadBuffer();
    FileTimes previousTimes;
    bool previousStable = false;
    for (int reads = 1;; ++reads) {
        const auto startedAt = std::chrono::system_clock::now();
        const std::optional<FileStatus> before = file.Status();
        if (!before || before->Length != openedLength) break;
        ReadInto(file, openedLength, bytes);
        const std::optional<FileStatus> after = file.Status();
        if (!after || after->Length != openedLength) break;
        const bool stable = after->Times == before->Times;
        if (stable) {
            status = *after;
            const auto lastChange = std::max(before->Times.Modified, before->Times.Changed);
            if (startedAt - lastChange > settled) return SaveReading::Whole;
            if (previousStable && previousTimes == before->Times && previous == bytes) {
                return SaveReading::Whole;
            }
            previousTimes = before->Times;
        }
        previousStable = stable;
        if (reads == MaxSelectReads) break;
        bytes.swap(previous);
        std::this_thread::sleep_for(SelectRereadAfter);
        Call(BetweenReadsProbe());
    }
    return SaveReading::BeingWritten;
}

// The file that opens for writing at the path, closed again at once: a read
// lease is had only while no descriptor has the file open for writing, this
// editor's own included.
std::optional<FileIdentity> IdentityOpenedForWriting(const std::string& path, SystemError& error) {
    SaveFile file(path);
    const std::optional<FileStatus> status = file.IsOpen() ? file.Status() : std::nullopt;
    if (!status) {
        error = file.LastError();
        return std::nullopt;
    }
    return status->Identity;
}

}  // namespace

std::vector<std::uint8_t>& SecondReadBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

void InstallBetweenReadsProbe(std::function<void()> probe) {
    BetweenReadsProbe() = std::move(probe);
}

void InstallWhileLeasedProbe(std::function<void()> probe) {
    WhileLeasedProbe() = std::move(probe);
}

namespace {

// Under a read lease where one is had, by the file's times where not.
SaveReading ReadByLeaseOrTimes(const std::string& path, std::vector<std::uint8_t>& bytes,
                               FileStatus& status, SystemError& error) {
    const auto giveUpAt = std::chrono::steady_clock::now() + SelectWaitsForWriter;
    for (;;) {
        // A file that cannot be told apart from another, or not written, is none to edit.
        const std::optional<FileIdentity> writable = IdentityOpenedForWriting(path, error);
        if (!writable) return SaveReading::NotOpened;
        if (HeldOpenForWriting(path)) return SaveReading::BeingWritten;
        // Open only for the read.
        SaveFile file(path, FileSharing::Shared, FileAccess::ReadOnly);
        const std::optional<FileStatus> opened = file.IsOpen() ? file.Status() : std::nullopt;
        if (!opened) {
            error = file.LastError();
            return SaveReading::NotOpened;
        }
        status = *opened;
        // The same file in both opens, or another was just renamed over it.
        const bool sameFile = *writable == opened->Identity;
        const Lease lease = sameFile ? file.TakeLease(LeaseKind::Read) : Lease::InUse;
        if (lease == Lease::Granted) {
            // Nothing writes the file now: one read is one whole save.
            Call(WhileLeasedProbe());
            const std::optional<FileStatus> leased = file.Status();
            if (leased) status = *leased;
            const bool tooLong = leased && leased->Length > MaxSaveFileLength;
            if (leased && leased->Length > 0) {
                ReadInto(file, tooLong ? std::int64_t{SaveImageCapacity} : leased->Length, bytes);
            }
            file.ReleaseLease();
            if (!leased || leased->Length == 0) return SaveReading::BeingWritten;
            return tooLong ? SaveReading::TooLong : SaveReading::Whole;
        }
        if (lease == Lease::NotHad) {
            if (status.Length == 0) return SaveReading::BeingWritten;
            if (status.Length > MaxSaveFileLength) {
                // Never located: only as far as the image reaches is read and searched.
                ReadInto(file, SaveImageCapacity, bytes);
                return SaveReading::TooLong;
            }
            return ReadByTimes(file, status.Length, bytes, status);
        }
        // A writer holds it open: a game in the middle of its save.
        if (std::chrono::steady_clock::now() >= giveUpAt) return SaveReading::BeingWritten;
        file.Close();
        std::this_thread::sleep_for(SelectLeaseRetryAfter);
    }
}

}  // namespace

SaveReading ReadSaveAsItIsNow(const std::string& path, std::vector<std::uint8_t>& bytes,
                              FileStatus& status, SystemError* error) {
    SystemError ignored;
    const SaveReading reading =
        ReadByLeaseOrTimes(path, bytes, status, error != nullptr ? *error : ignored);
    // Nothing of a save being written is kept.
    if (reading == SaveReading::BeingWritten) bytes.clear();
    return reading;
}

bool ReadSaveImage() {
    FileStatus status;
    SystemError error;
    const SaveReading reading =
        ReadSaveAsItIsNow(State.SaveFileName, State.FileBytes, status, &error);
    if (reading == SaveReading::NotOpened) {
        ShowMessage(WithCause(messages::OpenFailed, error), MessageIcon::Error);
        return false;
    }
    State.FileId = status.Identity;
    State.FileLength = status.Length;
    if (reading == SaveReading::BeingWritten) {
        ShowMessage(messages::SaveBeingWritten, MessageIcon::Exclamation);
        return false;
    }
    // The image and the backups are the same bytes; of a file too long to be
    // a save, only the image is kept.
    State.ImageSize =
        static_cast<std::int32_t>(std::min<std::int64_t>(State.FileLength, SaveImageCapacity));
    std::copy_n(State.FileBytes.begin(),
                std::min(static_cast<std::size_t>(State.ImageSize), State.FileBytes.size()),
                State.SaveImage);
    if (reading == SaveReading::TooLong) State.FileBytes.clear();
    return true;
}

namespace {

// A marker's result: its block's offset, or 0 (and not located) when absent.
std::int32_t BlockOffsetFor(std::int32_t position, std::int32_t displacement) {
    const std::int32_t result = position == NotFound ? 0 : position + displacement;
    if (result == 0) State.Located = false;
    return result;
}

}  // namespace

std::int32_t FindMarker(std::uint32_t firstWord, std::uint32_t secondWord,
                        std::int32_t displacement) {
    const MarkerWords marker{firstWord, secondWord};
    std::int32_t position = NotFound;
    ScanForMarkers(State.SaveImage, State.ImageSize, {&marker, 1}, {&position, 1});
    return BlockOffsetFor(position, displacement);
}

BlockSearch SearchBlocks(const std::uint8_t* image, std::int32_t size) {
    // The five searches in one pass over the image, with the results of five.
    std::array<MarkerWords, BlockCount> words{};
    for (const ParameterBlock block : AllBlocks)
        words[Index(block)] = WordsOf(block);
    std::array<std::int32_t, BlockCount> positions{};
    ScanForMarkers(image, size, words, positions);
    BlockSearch search;
    search.AllFound = true;
    for (const ParameterBlock block : AllBlocks) {
        const std::int32_t position = positions[Index(block)];
        const std::int32_t offset =
            position == NotFound ? 0 : position + Markers[Index(block)].Displacement;
        search.Offsets[Index(block)] = offset;
        // A block must lie wholly in the image, so that no byte never read
        // from this file is ever written into it and the file never grows.
        if (offset == 0 || std::int64_t{offset} + BlockLength(block) > size) {
            search.AllFound = false;
        }
    }
    return search;
}

void LocateBlocks() {
    const BlockSearch search = SearchBlocks(State.SaveImage, State.ImageSize);
    State.BlockOffset = search.Offsets;
    State.Located = search.AllFound;
    // Backups are written from FileBytes: only a file read whole is located.
    // A file longer than MaxSaveFileLength is not read so, nor one whose
    // reads stopped short.
    if (static_cast<std::int64_t>(State.FileBytes.size()) != State.FileLength) {
        State.Located = false;
    }
}

}  // namespace engine
