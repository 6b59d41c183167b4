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
    file.Close();
    // From the bytes the blocks were located in and the backups are written
    // from, not from a second read: a game rewriting its save meanwhile could
    // leave a block half read, with another file's bytes in its buffer.
    for (const ParameterBlock block : AllBlocks) {
        const auto length = static_cast<std::size_t>(BlockLength(block));
        // LocateBlocks placed each inside them; never a byte past their end.
        if (static_cast<std::size_t>(State.Offset(block)) + length > State.FileBytes.size()) {
            State.Located = false;
            return std::nullopt;
        }
        std::memcpy(State.Buffer(block), State.FileBytes.data() + State.Offset(block), length);
    }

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

// The runs' bytes, copied out of a whole file's bytes.
struct RunBytes {
    std::int64_t Begin;
    std::vector<std::uint8_t> Bytes;
};

std::vector<RunBytes> CopyRuns(const std::vector<WriteRun>& runs,
                               const std::vector<std::uint8_t>& file) {
    std::vector<RunBytes> copies;
    for (const WriteRun& run : runs) {
        copies.push_back({run.Begin, {file.begin() + run.Begin, file.begin() + run.End}});
    }
    return copies;
}

// The file with the five buffers put in where their blocks stand.
std::vector<std::uint8_t> FileWithBlocks(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> edited = file;
    for (const ParameterBlock block : AllBlocks) {
        std::memcpy(edited.data() + State.Offset(block), State.Buffer(block),
                    static_cast<std::size_t>(BlockLength(block)));
    }
    return edited;
}

// Overwrites the runs' places in the open file with their bytes.
bool OverwriteRunsInFile(SaveFile& file, const std::vector<RunBytes>& runs) {
    bool complete = true;
    for (const RunBytes& run : runs) {
        complete &= file.WriteAt(run.Begin, run.Bytes.data(), run.Bytes.size()) == run.Bytes.size();
    }
    return complete;
}

// Overwrites `into` with the whole open file; false when it is not
// `length` bytes long or cannot be read whole.
bool ReadWholeFileInto(SaveFile& file, std::size_t length, std::vector<std::uint8_t>& into) {
    if (file.Length() != static_cast<std::int64_t>(length)) return false;
    into.resize(length);
    return file.ReadAt(0, into.data(), into.size()) == into.size();
}

// Overwrites `readInto` with the whole open file; true when that is exactly `bytes`.
bool ReadIntoAndCompare(SaveFile& file, const std::vector<std::uint8_t>& bytes,
                        std::vector<std::uint8_t>& readInto) {
    return ReadWholeFileInto(file, bytes.size(), readInto) && readInto == bytes;
}

// The open file is the very one ReadSaveImage read, not another put at its name.
bool IsSelectedFile(SaveFile& file) {
    const std::optional<FileIdentity> identity = file.Identity();
    return identity && State.FileId && *identity == *State.FileId;
}

// True when every byte outside the runs is as `bytes` has it, and the length too.
bool FileHoldsOutsideRuns(SaveFile& file, const std::vector<std::uint8_t>& bytes,
                          const std::vector<WriteRun>& runs) {
    std::vector<std::uint8_t> found;
    if (!ReadWholeFileInto(file, bytes.size(), found)) return false;
    std::int64_t from = 0;
    for (const WriteRun& run : runs) {
        if (!std::equal(found.begin() + from, found.begin() + run.Begin, bytes.begin() + from)) {
            return false;
        }
        from = run.End;
    }
    return std::equal(found.begin() + from, found.end(), bytes.begin() + from);
}

// After a close that failed: the handle is gone, so the file is opened again;
// the runs get their earlier bytes back only when it is still the same file
// and nothing outside the runs has changed, so no other program's save is undone.
void RestoreRunsInReopenedFile(const std::vector<WriteRun>& runs,
                               const std::vector<RunBytes>& undo) {
    SaveFile file(State.SaveFileName, FileSharing::DenyOtherWriters);
    if (!file.IsOpen() || !IsSelectedFile(file) ||
        !FileHoldsOutsideRuns(file, State.FileBytes, runs)) {
        return;
    }
    OverwriteRunsInFile(file, undo);
    file.Flush();
    file.Close();
}

void RefuseChangedFile() {
    State.Located = false;
    ShowMessage(messages::ChangedSinceSelect, MessageIcon::Exclamation);
}

void ReportFailedWrite() {
    State.Located = false;
    ShowMessage(messages::WriteFailed, MessageIcon::Error);
}

// Overwrites FileBytes, and the image with its first bytes, with the file as
// this editor now knows it: the reference for the next Execute.
void OverwriteReferenceWith(std::vector<std::uint8_t>&& bytes) {
    State.FileBytes = std::move(bytes);
    std::copy_n(State.FileBytes.begin(),
                std::min(State.FileBytes.size(), static_cast<std::size_t>(State.ImageSize)),
                State.SaveImage);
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
    SaveFile file(State.SaveFileName, FileSharing::DenyOtherWriters);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        return false;
    }
    // Only into the very file Select read, and only while it holds every byte
    // it held then: never older blocks over newer progress, nor into another file.
    std::vector<std::uint8_t> readBack;
    if (!IsSelectedFile(file) || !ReadIntoAndCompare(file, State.FileBytes, readBack)) {
        file.Close();
        RefuseChangedFile();
        return false;
    }
    const std::vector<WriteRun> runs = RunsOfBlocks();
    const std::vector<std::uint8_t> expected = FileWithBlocks(State.FileBytes);
    // Taken before the first write, from the bytes the check just confirmed.
    const std::vector<RunBytes> undo = CopyRuns(runs, State.FileBytes);
    // Right after the check, on the same handle: the moment another writer
    // could slip in between is as short as it can be made.
    if (BeforeWriteProbe()) BeforeWriteProbe()();
    if (!OverwriteRunsInFile(file, CopyRuns(runs, expected)) || !file.Flush()) {
        OverwriteRunsInFile(file, undo);
        file.Flush();
        file.Close();
        ReportFailedWrite();
        return false;
    }
    // Read back into a buffer of its own: anything but the blocks changed means
    // another writer came in between, and nothing more is written.
    const bool asWritten = ReadIntoAndCompare(file, expected, readBack);
    if (!file.Close()) {
        RestoreRunsInReopenedFile(runs, undo);
        ReportFailedWrite();
        return false;
    }
    if (!asWritten) {
        RefuseChangedFile();
        return false;
    }
    OverwriteReferenceWith(std::move(readBack));
    return true;
}

bool ReopenSaveFile() {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(messages::OpenFailed, MessageIcon::Error);
        return false;
    }
    file.Close();
    return true;
}

}  // namespace engine
