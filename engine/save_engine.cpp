#include "engine/save_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/marker_scan.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_file.h"

namespace engine {

EngineState State;

// ---- Fields --------------------------------------------------------------

Word16 ReadWord16(const std::uint8_t* at) {
    return static_cast<Word16>(at[0] + 256 * at[1]);
}

void WriteWord16(std::uint8_t* at, Word16 value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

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
    for (std::size_t block = 0; block < BlockCount; ++block) {
        void* area = Allocator.Allocate(static_cast<std::size_t>(Markers[block].BlockLength));
        if (area == nullptr) return false;
        State.BlockBuffer[block] = static_cast<std::uint8_t*>(area);
    }
    void* image = Allocator.Allocate(static_cast<std::size_t>(SaveImageCapacity));
    if (image == nullptr) return false;
    State.SaveImage = static_cast<std::uint8_t*>(image);
    return true;
}

void FreeWorkAreas() {
    if (State.SaveImage != nullptr) Allocator.Release(State.SaveImage);
    State.SaveImage = nullptr;
    for (std::size_t block = BlockCount; block-- > 0;) {
        if (State.BlockBuffer[block] != nullptr) Allocator.Release(State.BlockBuffer[block]);
        State.BlockBuffer[block] = nullptr;
    }
}

// ---- Save image and marker search ----------------------------------------

void SetSaveFileName(const std::string& path) {
    State.SaveFileName = path;
    State.Located = false;
}

bool ReadSaveImage() {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        return false;
    }
    State.FileLength = file.Length();
    // A longer file is imaged and searched only as far as the image reaches.
    State.ImageSize =
        static_cast<std::int32_t>(std::min<std::int64_t>(State.FileLength, SaveImageCapacity));
    file.ReadAt(0, State.SaveImage, static_cast<std::size_t>(State.ImageSize));
    file.Close();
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

void LocateBlocks() {
    State.Located = true;
    // The five searches in one pass over the image, with the results of five.
    static constexpr std::array<MarkerWords, BlockCount> Words = {
        WordsOf(ParameterBlock::StatusBlock), WordsOf(ParameterBlock::CardTable),
        WordsOf(ParameterBlock::LevelTable), WordsOf(ParameterBlock::ExperienceTable),
        WordsOf(ParameterBlock::NpTable)};
    std::array<std::int32_t, BlockCount> positions{};
    ScanForMarkers(State.SaveImage, State.ImageSize, Words, positions);
    for (std::size_t block = 0; block < BlockCount; ++block) {
        State.BlockOffset[block] = BlockOffsetFor(positions[block], Markers[block].Displacement);
    }
    // A block must lie wholly in what was read, so that no byte never read
    // from this file is ever written into it and the file never grows.
    for (std::size_t block = 0; block < BlockCount; ++block) {
        const std::int64_t end =
            static_cast<std::int64_t>(State.BlockOffset[block]) + Markers[block].BlockLength;
        if (end > State.ImageSize) State.Located = false;
    }
    if (State.FileLength > MaxSaveFileLength) State.Located = false;
}

// ---- Parameter blocks ----------------------------------------------------

std::optional<LoadedValues> LoadParameterBlocks(GeneralNumber n) {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        State.Located = false;
        return std::nullopt;
    }
    for (std::size_t block = 0; block < BlockCount; ++block) {
        file.ReadAt(State.BlockOffset[block], State.BlockBuffer[block],
                    static_cast<std::size_t>(Markers[block].BlockLength));
    }
    file.Close();

    const std::uint8_t* status = State.Buffer(ParameterBlock::StatusBlock);
    LoadedValues values;
    values.Gold = ReadWord16(status + GoldPosition);
    values.Hp = ReadWord16(status + HpSecondPosition);
    if (n != AllGenerals) values.General = GeneralValues(n);
    return values;
}

std::optional<GeneralParameters> GeneralValues(GeneralNumber n) {
    if (n < 1 || n > GeneralCount) return std::nullopt;
    const std::size_t entry = 2 * static_cast<std::size_t>(n - 1);
    return GeneralParameters{
        ReadWord16(State.Buffer(ParameterBlock::LevelTable) + entry),
        ReadWord16(State.Buffer(ParameterBlock::ExperienceTable) + entry),
        ReadWord16(State.Buffer(ParameterBlock::NpTable) + entry),
    };
}

void ApplyEdits(const EditRequest& request) {
    std::uint8_t* status = State.Buffer(ParameterBlock::StatusBlock);
    if (request.GoldTicked) WriteWord16(status + GoldPosition, request.Gold);
    if (request.HpTicked) {
        WriteWord16(status + HpFirstPosition, request.Hp);
        WriteWord16(status + HpSecondPosition, request.Hp);
    }
    if (request.CardsTicked) {
        std::uint8_t* cards = State.Buffer(ParameterBlock::CardTable);
        for (std::size_t card = 0; card < CardCount; ++card) {
            WriteWord16(cards + 2 * card, request.Cards);
        }
    }

    GeneralNumber first = request.General;
    GeneralNumber last = request.General;
    if (request.General == AllGenerals) {
        first = 1;
        last = GeneralCount;
    } else if (request.General < 1 || request.General > GeneralCount) {
        return;
    }
    for (GeneralNumber n = first; n <= last; ++n) {
        const std::size_t entry = 2 * static_cast<std::size_t>(n - 1);
        if (request.LevelTicked) {
            WriteWord16(State.Buffer(ParameterBlock::LevelTable) + entry, request.Level);
        }
        if (request.ExperienceTicked) {
            WriteWord16(State.Buffer(ParameterBlock::ExperienceTable) + entry, request.Experience);
        }
        if (request.TotalNpTicked) {
            WriteWord16(State.Buffer(ParameterBlock::NpTable) + entry, request.TotalNp);
        }
    }
}

namespace {

// What Execute expects the file to hold: first the file as found, compared
// with the image; then, with the blocks put in, what the file must hold once
// they are written.
alignas(64) std::uint8_t Expected[SaveImageCapacity];

// The bytes [Begin, End) of the file, which one write carries: blocks that
// touch or overlap, never a byte between blocks.
struct WriteRun {
    std::int64_t Begin;
    std::int64_t End;
};

// The blocks grouped into as few runs as their layout allows.
std::vector<WriteRun> RunsOfBlocks() {
    std::vector<WriteRun> runs;
    for (std::size_t block = 0; block < BlockCount; ++block) {
        runs.push_back({State.BlockOffset[block],
                        State.BlockOffset[block] + std::int64_t{Markers[block].BlockLength}});
    }
    std::sort(runs.begin(), runs.end(),
              [](const WriteRun& a, const WriteRun& b) { return a.Begin < b.Begin; });
    std::vector<WriteRun> merged;
    for (const WriteRun& run : runs) {
        if (!merged.empty() && run.Begin <= merged.back().End) {
            merged.back().End = std::max(merged.back().End, run.End);
        } else {
            merged.push_back(run);
        }
    }
    return merged;
}

// True when the open file holds exactly `image`, as long as the file was at the last read.
bool FileHolds(SaveFile& file, const std::uint8_t* image, std::uint8_t* readInto) {
    if (file.Length() != State.FileLength) return false;
    const auto count = static_cast<std::size_t>(State.ImageSize);
    return file.ReadAt(0, readInto, count) == count && std::memcmp(readInto, image, count) == 0;
}

bool WriteRuns(SaveFile& file, const std::vector<WriteRun>& runs, const std::uint8_t* from) {
    bool complete = true;
    for (const WriteRun& run : runs) {
        const auto length = static_cast<std::size_t>(run.End - run.Begin);
        complete &= file.WriteAt(run.Begin, from + run.Begin, length) == length;
    }
    return complete;
}

// After a failed write: the blocks' bytes as they were, from the image, which
// equalled the file before the write.
void RestoreRuns(const std::vector<WriteRun>& runs) {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) return;
    WriteRuns(file, runs, State.SaveImage);
    file.Close();
}

void RefuseChangedFile() {
    State.Located = false;
    ShowMessage(messages::ChangedSinceSelect, MessageIcon::Exclamation);
}

std::function<void()>& BeforeWriteProbe() {
    static std::function<void()> probe;
    return probe;
}

}  // namespace

void InstallBeforeWriteProbe(std::function<void()> probe) {
    BeforeWriteProbe() = std::move(probe);
}

bool WriteParameterBlocks() {
    if (!State.Located) {
        ShowMessage(messages::NotLocated, MessageIcon::Exclamation);
        return false;
    }
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        return false;
    }
    // The game may have saved since: never write older blocks over newer progress.
    if (!FileHolds(file, State.SaveImage, Expected)) {
        file.Close();
        RefuseChangedFile();
        return false;
    }
    for (std::size_t block = 0; block < BlockCount; ++block) {
        std::memcpy(Expected + State.BlockOffset[block], State.BlockBuffer[block],
                    static_cast<std::size_t>(Markers[block].BlockLength));
    }
    // Right after the check, on the same handle: the moment another writer
    // could slip in between is as short as it can be made.
    const std::vector<WriteRun> runs = RunsOfBlocks();
    if (BeforeWriteProbe()) BeforeWriteProbe()();
    if (!WriteRuns(file, runs, Expected)) {
        file.Close();
        RestoreRuns(runs);
        ShowMessage(messages::WriteFailed, MessageIcon::Error);
        return false;
    }
    // Read back: anything but the blocks changed means another writer came in
    // between; the save image then takes the file as it is, and nothing more is written.
    const bool asWritten = FileHolds(file, Expected, State.SaveImage);
    if (!file.Close()) {
        RestoreRuns(runs);
        ShowMessage(messages::WriteFailed, MessageIcon::Error);
        return false;
    }
    if (!asWritten) {
        RefuseChangedFile();
        return false;
    }
    return true;
}

bool ReloadSaveImage() {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        return false;
    }
    // The image stays what this editor last left in the file: if another
    // program has changed the file since, the next Execute finds it changed.
    FileHolds(file, State.SaveImage, Expected);
    file.Close();
    return true;
}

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
    const std::string backup = BackupFileName(State.SaveFileName);
    std::error_code error;
    if (backup == State.SaveFileName ||
        std::filesystem::equivalent(PathFromUtf8(State.SaveFileName), PathFromUtf8(backup),
                                    error)) {
        return;  // the backup's name is one of the save file's own: it stays as it is
    }
    CopyFileReplacing(State.SaveFileName, backup);
}

}  // namespace engine
