// The engine's state, its work areas, the save image and the marker search.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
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

// The file's length as it is now.
std::int64_t LengthNow(SaveFile& file) {
    const std::optional<FileStatus> status = file.Status();
    return status ? status->Length : 0;
}

// Overwrites `into` with what of the file's `length` bytes could be read;
// never more than a save can be.
void ReadInto(SaveFile& file, std::int64_t length, std::vector<std::uint8_t>& into) {
    into.resize(static_cast<std::size_t>(std::min(length, MaxSaveFileLength)));
    into.resize(file.ReadAt(0, into.data(), into.size()));
}

// A game writing its save while it is read leaves a read that is part one
// save and part the next. Two reads in a row that agree, in length and in
// every byte, are taken as one whole save; false when none agree. The first
// read is of `length` bytes, the length the open just found.
bool ReadUntilTwoReadsAgree(SaveFile& file, std::int64_t& length,
                            std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t>& again = SecondReadBuffer();
    ReadInto(file, length, bytes);
    for (int reads = 1; reads < MaxSelectReads; ++reads) {
        std::this_thread::sleep_for(SelectRereadAfter);
        if (BetweenReadsProbe()) BetweenReadsProbe()();
        const std::int64_t lengthNow = LengthNow(file);
        ReadInto(file, lengthNow, again);
        if (lengthNow == length && again == bytes) return true;
        bytes.swap(again);
        length = lengthNow;
    }
    bytes.clear();
    return false;
}

}  // namespace

std::vector<std::uint8_t>& SecondReadBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

void InstallBetweenReadsProbe(std::function<void()> probe) {
    BetweenReadsProbe() = std::move(probe);
}

SaveReading ReadSaveAsItIsNow(const std::string& path, std::vector<std::uint8_t>& bytes,
                              FileStatus& status) {
    SaveFile file(path);
    const std::optional<FileStatus> found = file.IsOpen() ? file.Status() : std::nullopt;
    // A file that cannot be told apart from another is none to edit.
    if (!found) return SaveReading::NotOpened;
    status = *found;
    if (status.Length > MaxSaveFileLength) {
        // Never located: only as far as the image reaches is read and searched.
        ReadInto(file, SaveImageCapacity, bytes);
        return SaveReading::TooLong;
    }
    return ReadUntilTwoReadsAgree(file, status.Length, bytes) ? SaveReading::Whole
                                                              : SaveReading::BeingWritten;
}

bool ReadSaveImage() {
    FileStatus status;
    const SaveReading reading = ReadSaveAsItIsNow(State.SaveFileName, State.FileBytes, status);
    if (reading == SaveReading::NotOpened) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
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
