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
#include <span>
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

// Every block's bytes back to back, in the table's order: how long, and where
// each block begins.
inline constexpr std::size_t AllBlocksLength = [] {
    std::size_t length = 0;
    for (const Marker& marker : Markers)
        length += static_cast<std::size_t>(marker.BlockLength);
    return length;
}();
constexpr std::size_t BackToBackAt(ParameterBlock block) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < Index(block); ++i)
        at += static_cast<std::size_t>(Markers[i].BlockLength);
    return at;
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

// Where general n's entry stands in a per-general table.
constexpr std::size_t GeneralPosition(GeneralNumber n) {
    return 2 * static_cast<std::size_t>(n - 1);
}
constexpr std::size_t CardPosition(std::size_t entry) {
    return 2 * entry;
}

// Inline: the confirmation reads every card and general twice per Execute.
inline Word16 ReadWord16(const std::uint8_t* at) {
    return static_cast<Word16>(at[0] + 256 * at[1]);
}
inline void WriteWord16(std::uint8_t* at, Word16 value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// ---- Block views -----------------------------------------------------------

// One view per kind of block, over exactly its bytes: each asks for its own
// fields and no other, and none by position.

inline constexpr std::size_t StatusBytes =
    static_cast<std::size_t>(BlockLength(ParameterBlock::StatusBlock));
inline constexpr std::size_t CardTableBytes =
    static_cast<std::size_t>(BlockLength(ParameterBlock::CardTable));
inline constexpr std::size_t GeneralTableBytes =
    static_cast<std::size_t>(BlockLength(ParameterBlock::LevelTable));
static_assert(BlockLength(ParameterBlock::ExperienceTable) == GeneralTableBytes &&
              BlockLength(ParameterBlock::NpTable) == GeneralTableBytes);
static_assert(HpSecondPosition + 2 <= StatusBytes && CardPosition(CardCount) <= CardTableBytes &&
              GeneralPosition(GeneralCount + 1) <= GeneralTableBytes);

class StatusView {
public:
    explicit StatusView(std::span<const std::uint8_t, StatusBytes> bytes) : bytes_(bytes) {}

    Word16 Gold() const { return ReadWord16(bytes_.data() + GoldPosition); }
    Word16 HpFirst() const { return ReadWord16(bytes_.data() + HpFirstPosition); }
    Word16 HpSecond() const { return ReadWord16(bytes_.data() + HpSecondPosition); }

private:
    std::span<const std::uint8_t, StatusBytes> bytes_;
};

class StatusEditor {
public:
    explicit StatusEditor(std::span<std::uint8_t, StatusBytes> bytes) : bytes_(bytes) {}

    void SetGold(Word16 value) { WriteWord16(bytes_.data() + GoldPosition, value); }
    // Both HP words: the field shows one, the game reads both.
    void SetHp(Word16 value) {
        WriteWord16(bytes_.data() + HpFirstPosition, value);
        WriteWord16(bytes_.data() + HpSecondPosition, value);
    }

private:
    std::span<std::uint8_t, StatusBytes> bytes_;
};

// Entries 0 to CardCount - 1.
class CardTableView {
public:
    explicit CardTableView(std::span<const std::uint8_t, CardTableBytes> bytes) : bytes_(bytes) {}

    Word16 Card(std::size_t entry) const { return ReadWord16(bytes_.data() + CardPosition(entry)); }

private:
    std::span<const std::uint8_t, CardTableBytes> bytes_;
};

class CardTableEditor {
public:
    explicit CardTableEditor(std::span<std::uint8_t, CardTableBytes> bytes) : bytes_(bytes) {}

    void SetCard(std::size_t entry, Word16 value) {
        WriteWord16(bytes_.data() + CardPosition(entry), value);
    }

private:
    std::span<std::uint8_t, CardTableBytes> bytes_;
};

// The level, experience and total NP tables: generals 1 to GeneralCount.
class GeneralTableView {
public:
    explicit GeneralTableView(std::span<const std::uint8_t, GeneralTableBytes> bytes)
        : bytes_(bytes) {}

    Word16 General(GeneralNumber n) const { return ReadWord16(bytes_.data() + GeneralPosition(n)); }

private:
    std::span<const std::uint8_t, GeneralTableBytes> bytes_;
};

class GeneralTableEditor {
public:
    explicit GeneralTableEditor(std::span<std::uint8_t, GeneralTableBytes> bytes) : bytes_(bytes) {}

    void SetGeneral(GeneralNumber n, Word16 value) {
        WriteWord16(bytes_.data() + GeneralPosition(n), value);
    }

private:
    std::span<std::uint8_t, GeneralTableBytes> bytes_;
};

// Each block's view and editor.
template <ParameterBlock Block>
struct BlockFields {
    using View = GeneralTableView;
    using Editor = GeneralTableEditor;
};
template <>
struct BlockFields<ParameterBlock::StatusBlock> {
    using View = StatusView;
    using Editor = StatusEditor;
};
template <>
struct BlockFields<ParameterBlock::CardTable> {
    using View = CardTableView;
    using Editor = CardTableEditor;
};
template <ParameterBlock Block>
using ViewOf = typename BlockFields<Block>::View;
template <ParameterBlock Block>
using EditorOf = typename BlockFields<Block>::Editor;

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

// Select's read of the save, by one of two rules (ReadSaveAsItIsNow).
// Under a read lease the one read is a whole save. While a writer holds the
// file open, the lease is asked for again this often, for this long; then the
// save is being written.
inline constexpr std::chrono::milliseconds SelectLeaseRetryAfter{1};
inline constexpr std::chrono::milliseconds SelectWaitsForWriter{20};
// Without a lease, a read is whole when the file's length, modification time
// and change time are the same before and after it and its last change is
// older than the file system's time granularity plus this margin: a write
// during the read would then have moved them. A writer that pauses longer
// than the margin in the middle of its save is not seen.
inline constexpr std::chrono::milliseconds SelectChangeMargin{100};
// A file changed more recently than that is read again, this long after,
// until two reads in a row agree in times and bytes, at most this many
// times; a game that keeps writing it for longer leaves it unread.
inline constexpr std::chrono::milliseconds SelectRereadAfter{5};
inline constexpr int MaxSelectReads = 5;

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
    // The whole file as ReadSaveImage read it, one whole save, and after a successful Execute as
    // this editor left it; empty for a file longer than MaxSaveFileLength. Backups are written and
    // the blocks loaded from it, never from a later read.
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

// The file into FileBytes and the image, read as one whole save. False, with
// its message, when it cannot be opened or is being written.
bool ReadSaveImage();
// Called between two of Select's reads without a lease, and while its read
// holds the lease; tests stand in there for the game saving at that moment.
void InstallBetweenReadsProbe(std::function<void()> probe);
void InstallWhileLeasedProbe(std::function<void()> probe);
std::int32_t FindMarker(std::uint32_t firstWord, std::uint32_t secondWord,
                        std::int32_t displacement);
void LocateBlocks();

// The five markers' blocks in any bytes, as LocateBlocks finds them in the
// image: each offset, 0 where a marker is missing, and whether every block
// was found wholly inside the bytes.
struct BlockSearch {
    std::array<std::int32_t, BlockCount> Offsets{};
    bool AllFound = false;
};
BlockSearch SearchBlocks(const std::uint8_t* bytes, std::int32_t size);

// The located blocks into their buffers, from FileBytes, and the values to
// show; the file is opened only to find that it still opens.
std::optional<LoadedValues> LoadParameterBlocks(GeneralNumber n);
std::optional<GeneralParameters> GeneralValues(GeneralNumber n);  // 1 to 21
void ApplyEdits(const EditRequest& request);

// The located blocks' buffers, and the blocks as the file held them when this
// editor last saw it: at the last Select, or as the last Execute left it.
template <ParameterBlock Block>
ViewOf<Block> BlockToWrite();
template <ParameterBlock Block>
ViewOf<Block> BlockAsLastSeen();
// The located blocks as they will stand in the file once the buffers are
// written into it: each as last seen with every buffer put in where it
// stands, a block later in the table over an earlier one where the two
// overlap (only a damaged file has that). All zero while nothing is located.
class BlocksAsTheyWillStand {
public:
    BlocksAsTheyWillStand();

    template <ParameterBlock Block>
    ViewOf<Block> Of() const {
        constexpr auto length = static_cast<std::size_t>(BlockLength(Block));
        return ViewOf<Block>(
            std::span<const std::uint8_t, length>(bytes_.data() + BackToBackAt(Block), length));
    }

private:
    std::array<std::uint8_t, AllBlocksLength> bytes_{};
};
// The buffers hold the blocks as last seen again: what an Execute that wrote
// nothing leaves, so that no edit waits unlisted for the next one.
void DiscardEdits();

// Writes the buffers into the file in place, only while it is the very file,
// byte for byte, that this editor last saw. True once written, flushed, read
// back as written and closed; the file as written is then what was last seen.
// Every other way out shows its message and discards the edits:
//   - the file does not open: the open-failure message, Located stays;
//   - it is another file, or changed since (also between the write and the
//     read-back): the changed-file message, Located cleared;
//   - a write, flush or close failed and the blocks' earlier bytes were put
//     back: the failed-write message, Located cleared;
//   - and they could not be put back: the failed-undo message, Located cleared.
bool WriteParameterBlocks();

// The moments of WriteParameterBlocks that tests stand in at: the game
// saving, or a count of what happens in between.
enum class WriteMoment { CheckStarts, WriteStarts };
void InstallWriteProbe(std::function<void(WriteMoment)> probe);

std::string BackupFileName(const std::string& saveFileName);
void MakeBackup();

}  // namespace engine
