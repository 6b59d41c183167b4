// The parameter blocks: their fields, loading, the edits, and writing them in place.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"

namespace engine {

// ---- Fields --------------------------------------------------------------

Word16 ReadWord16(const std::uint8_t* at) {
    return static_cast<Word16>(at[0] + 256 * at[1]);
}

void WriteWord16(std::uint8_t* at, Word16 value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// ---- Parameter blocks ----------------------------------------------------

std::optional<LoadedValues> LoadParameterBlocks(GeneralNumber n) {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        State.Located = false;
        return std::nullopt;
    }
    for (const ParameterBlock block : AllBlocks) {
        file.ReadAt(State.Offset(block), State.Buffer(block),
                    static_cast<std::size_t>(BlockLength(block)));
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
    for (const ParameterBlock block : AllBlocks) {
        runs.push_back(
            {State.Offset(block), std::int64_t{State.Offset(block)} + BlockLength(block)});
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
    for (const ParameterBlock block : AllBlocks) {
        std::memcpy(Expected + State.Offset(block), State.Buffer(block),
                    static_cast<std::size_t>(BlockLength(block)));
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
    for (const ParameterBlock block : AllBlocks) {
        std::memcpy(State.FileBytes.data() + State.Offset(block), State.Buffer(block),
                    static_cast<std::size_t>(BlockLength(block)));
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

}  // namespace engine
