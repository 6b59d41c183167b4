// The save-file engine: the editing state, the five parameter blocks of a
// ヌビラカ save file, and the operations that find, read, change, write and
// back them up. Standard C++ only; the window calls these directly.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/marker_scan.h"
#include "engine/save_file.h"

namespace engine {

// ---- Blocks and markers --------------------------------------------------

enum class ParameterBlock { StatusBlock, CardTable, LevelTable, ExperienceTable, NpTable };
inline constexpr std::size_t BlockCount = 5;

// A block's marker: its two words, and where the block stands after the
// marker's first byte and how long it is.
struct Marker {
    MarkerWords Words;
    std::int32_t Displacement;
    std::int32_t BlockLength;
};

// In search order, which is also the order of BlockOffset and the buffers.
inline constexpr std::array<Marker, BlockCount> Markers{{
    {{0x00020002u, 0u}, 274, 68},    // StatusBlock
    {{0x000002D2u, 8u}, 16, 720},    // CardTable
    {{0x00000048u, 0x33u}, 26, 42},  // LevelTable
    {{0x00000048u, 0x35u}, 26, 42},  // ExperienceTable
    {{0x00000048u, 0x37u}, 26, 42},  // NpTable
}};

// Every block, in the table's order.
inline constexpr std::array<ParameterBlock, BlockCount> AllBlocks{
    ParameterBlock::StatusBlock, ParameterBlock::CardTable, ParameterBlock::LevelTable,
    ParameterBlock::ExperienceTable, ParameterBlock::NpTable};

constexpr std::size_t Index(ParameterBlock block) {
    return static_cast<std::size_t>(block);
}
constexpr std::int32_t BlockLength(ParameterBlock block) {
    return Markers[Index(block)].BlockLength;
}
constexpr MarkerWords WordsOf(ParameterBlock block) {
    return Markers[Index(block)].Words;
}

// ---- Fields --------------------------------------------------------------

// Unsigned 16-bit, low byte first.
using Word16 = std::uint16_t;

// Byte positions of the fields inside their blocks.
inline constexpr std::size_t GoldPosition = 0;
inline constexpr std::size_t HpFirstPosition = 64;   // written, never shown
inline constexpr std::size_t HpSecondPosition = 66;  // shown and written
inline constexpr std::size_t CardCount = 360;

// The general selector: 0 is every general when writing and none when showing.
using GeneralNumber = int;
inline constexpr GeneralNumber AllGenerals = 0;
inline constexpr GeneralNumber GeneralCount = 21;

Word16 ReadWord16(const std::uint8_t* at);
void WriteWord16(std::uint8_t* at, Word16 value);

// What Execute hands to ApplyEdits, read from the window's fields and ticks.
struct EditRequest {
    Word16 Gold = 0;
    Word16 Hp = 0;
    Word16 Cards = 0;
    GeneralNumber General = AllGenerals;
    Word16 Level = 0;
    Word16 Experience = 0;
    Word16 TotalNp = 0;
    bool GoldTicked = false;
    bool HpTicked = false;
    bool CardsTicked = false;
    bool LevelTicked = false;
    bool ExperienceTicked = false;
    bool TotalNpTicked = false;
};

struct GeneralParameters {
    Word16 Level = 0;
    Word16 Experience = 0;
    Word16 TotalNp = 0;
};

// What a successful load yields for the window's fields.
struct LoadedValues {
    Word16 Gold = 0;
    Word16 Hp = 0;
    std::optional<GeneralParameters> General;  // only when a general was selected
};

// ---- State ---------------------------------------------------------------

inline constexpr std::int32_t SaveImageCapacity = 0x40000;  // 262,144 bytes

// A file longer than this is no save of the game: it is never located, so
// nothing of it is copied or written.
inline constexpr std::int64_t MaxSaveFileLength = 16 * 1024 * 1024;

// Select reads the file whole at most this many times, until two reads in a
// row agree; a game that keeps writing it for longer leaves it unread.
inline constexpr int MaxSelectReads = 5;
// How long after one read the next begins. A write that stalls halfway (here
// seen for up to 2 ms) shows the same half-written file to reads that follow
// each other at once; reads this far apart agree on it only if it stalled longer.
inline constexpr std::chrono::milliseconds SelectRereadAfter{5};

// One editing state for the whole process.
struct EngineState {
    std::uint8_t* SaveImage = nullptr;                   // work area of SaveImageCapacity bytes
    std::int32_t ImageSize = 0;                          // bytes of the file held in SaveImage
    std::string SaveFileName;                            // UTF-8 path of the selected file
    std::array<std::int32_t, BlockCount> BlockOffset{};  // 0: not found
    bool Located = false;
    std::array<std::uint8_t*, BlockCount> BlockBuffer{};  // work areas, block lengths

    // The file's full length at the last read, which may exceed ImageSize; a
    // file longer than MaxSaveFileLength is never located.
    std::int64_t FileLength = 0;
    // The whole file as ReadSaveImage read it, the same in two reads in a
    // row, and after a successful Execute as this editor left it; empty for a
    // file longer than MaxSaveFileLength. Backups are written and the blocks
    // loaded from it, never from a later read.
    std::vector<std::uint8_t> FileBytes;
    // Which file on the disk that was: Execute writes into no other.
    std::optional<FileIdentity> FileId;

    std::uint8_t* Buffer(ParameterBlock block) const { return BlockBuffer[Index(block)]; }
    std::int32_t Offset(ParameterBlock block) const { return BlockOffset[Index(block)]; }
};

extern EngineState State;

// ---- Work areas ----------------------------------------------------------

// Allocates the five block buffers and then SaveImage; stops at the first
// that fails and keeps what it had.
bool AllocateWorkAreas();
// Releases SaveImage and then the buffers in reverse order, skipping any
// never allocated.
void FreeWorkAreas();

// Where the work areas come from; tests put a failing one in.
struct WorkAreaAllocator {
    void* (*Allocate)(std::size_t bytes);
    void (*Release)(void* area);
};
void InstallWorkAreaAllocator(const WorkAreaAllocator& allocator);
void InstallDefaultWorkAreaAllocator();

// ---- Operations ----------------------------------------------------------

// A new path has no located blocks yet.
void SetSaveFileName(const std::string& path);

// The file into FileBytes and the image, once two whole reads in a row agree.
// False, with its message, when it cannot be opened or the reads never agree.
bool ReadSaveImage();
// Called between two of Select's reads; tests stand in there for the game
// saving at that moment.
void InstallBetweenReadsProbe(std::function<void()> probe);
std::int32_t FindMarker(std::uint32_t firstWord, std::uint32_t secondWord,
                        std::int32_t displacement);
void LocateBlocks();

// The located blocks into their buffers, from FileBytes, and the values to
// show; the file is opened only to find that it still opens.
std::optional<LoadedValues> LoadParameterBlocks(GeneralNumber n);
std::optional<GeneralParameters> GeneralValues(GeneralNumber n);  // 1 to 21
void ApplyEdits(const EditRequest& request);
// Checks that the file is still the very file, byte for byte, that this editor
// last saw, writes the blocks in place, flushes and reads them back; false, with
// its message, when it did not write or the file is not as written. A failed
// write puts the blocks' earlier bytes back and clears Located.
bool WriteParameterBlocks();
// Execute's step after a write: the file is opened again, with the open-failure
// message when it cannot be. Nothing is read into the image: it stays what this
// editor left in the file, so that a file changed since is found changed by
// the next Execute.
bool ReopenSaveFile();

// Called between the check and the write; tests stand in there for the game
// saving at that moment.
void InstallBeforeWriteProbe(std::function<void()> probe);

std::string BackupFileName(const std::string& saveFileName);
void MakeBackup();

}  // namespace engine
