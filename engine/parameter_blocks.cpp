// The parameter blocks: their fields, loading, the edits, and writing them in place.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "engine/second_read.h"
#include "engine/system_error.h"

namespace engine {

// ---- Parameter blocks ----------------------------------------------------

namespace {

template <ParameterBlock Block>
constexpr std::size_t LengthOf = static_cast<std::size_t>(BlockLength(Block));

template <ParameterBlock Block>
EditorOf<Block> BlockToEdit() {
    return EditorOf<Block>(
        std::span<std::uint8_t, LengthOf<Block>>(State.Buffer(Block), LengthOf<Block>));
}

// LoadBlocks placed each block inside the file as last seen.
std::span<const std::uint8_t> LastSeenBytes(ParameterBlock block) {
    return std::span<const std::uint8_t>(State.FileBytes)
        .subspan(static_cast<std::size_t>(State.Offset(block)),
                 static_cast<std::size_t>(BlockLength(block)));
}

// Overwrites the buffers with the blocks of the file as last seen; false,
// with nothing copied, when a block does not lie wholly inside it.
bool CopyBlocksFromLastSeen() {
    for (const ParameterBlock block : AllBlocks) {
        const auto end = static_cast<std::size_t>(State.Offset(block)) +
                         static_cast<std::size_t>(BlockLength(block));
        if (State.Offset(block) <= 0 || end > State.FileBytes.size()) return false;
    }
    for (const ParameterBlock block : AllBlocks) {
        const std::span<const std::uint8_t> bytes = LastSeenBytes(block);
        std::copy(bytes.begin(), bytes.end(), State.Buffer(block));
    }
    return true;
}

// Puts each located block's buffer, or its part that falls there, into
// `bytes`, the file's bytes from `begin` on; a block later in the table over
// an earlier one, as the write puts them.
void PutBuffersIn(std::span<std::uint8_t> bytes, std::int64_t begin) {
    const std::int64_t end = begin + static_cast<std::int64_t>(bytes.size());
    for (const ParameterBlock block : AllBlocks) {
        const std::int64_t offset = State.Offset(block);
        const std::int64_t from = std::max(begin, offset);
        const std::int64_t to = std::min(end, offset + BlockLength(block));
        if (from >= to) continue;
        std::copy(State.Buffer(block) + (from - offset), State.Buffer(block) + (to - offset),
                  bytes.begin() + (from - begin));
    }
}

}  // namespace

template <ParameterBlock Block>
ViewOf<Block> BlockToWrite() {
    return ViewOf<Block>(
        std::span<const std::uint8_t, LengthOf<Block>>(State.Buffer(Block), LengthOf<Block>));
}

template <ParameterBlock Block>
ViewOf<Block> BlockAsLastSeen() {
    return ViewOf<Block>(LastSeenBytes(Block).first<LengthOf<Block>>());
}

BlocksAsTheyWillStand::BlocksAsTheyWillStand() {
    if (!State.Located) return;
    for (const ParameterBlock block : AllBlocks) {
        const auto length = static_cast<std::size_t>(BlockLength(block));
        const std::span<std::uint8_t> bytes(bytes_.data() + BackToBackAt(block), length);
        std::copy_n(State.FileBytes.begin() + State.Offset(block), length, bytes.begin());
        PutBuffersIn(bytes, State.Offset(block));
    }
}

template ViewOf<ParameterBlock::StatusBlock> BlockToWrite<ParameterBlock::StatusBlock>();
template ViewOf<ParameterBlock::StatusBlock> BlockAsLastSeen<ParameterBlock::StatusBlock>();
template ViewOf<ParameterBlock::CardTable> BlockToWrite<ParameterBlock::CardTable>();
template ViewOf<ParameterBlock::CardTable> BlockAsLastSeen<ParameterBlock::CardTable>();
template ViewOf<ParameterBlock::LevelTable> BlockToWrite<ParameterBlock::LevelTable>();
template ViewOf<ParameterBlock::LevelTable> BlockAsLastSeen<ParameterBlock::LevelTable>();
template ViewOf<ParameterBlock::ExperienceTable> BlockToWrite<ParameterBlock::ExperienceTable>();
template ViewOf<ParameterBlock::ExperienceTable> BlockAsLastSeen<ParameterBlock::ExperienceTable>();
template ViewOf<ParameterBlock::NpTable> BlockToWrite<ParameterBlock::NpTable>();
template ViewOf<ParameterBlock::NpTable> BlockAsLastSeen<ParameterBlock::NpTable>();

void DiscardEdits() {
    if (State.Located) CopyBlocksFromLastSeen();
}

std::optional<LoadedValues> LoadParameterBlocks(GeneralNumber n) {
    SaveFile file(State.SaveFileName);
    if (!file.IsOpen()) {
        ShowMessage(WithCause(messages::OpenFailed, file.LastError()), MessageIcon::Error);
        State.Located = false;
        return std::nullopt;
    }
    file.Close();
    // From the bytes the blocks were located in and the backups are written
    // from, not from a second read: a game rewriting its save meanwhile could
    // leave a block half read, with another file's bytes in its buffer.
    if (!CopyBlocksFromLastSeen()) {
        State.Located = false;
        return std::nullopt;
    }
    const StatusView status = BlockToWrite<ParameterBlock::StatusBlock>();
    LoadedValues values;
    values.Gold = status.Gold();
    values.Hp = status.HpSecond();
    if (n != AllGenerals) values.General = GeneralValues(n);
    return values;
}

std::optional<GeneralParameters> GeneralValues(GeneralNumber n) {
    if (n < 1 || n > GeneralCount) return std::nullopt;
    return GeneralParameters{
        BlockToWrite<ParameterBlock::LevelTable>().General(n),
        BlockToWrite<ParameterBlock::ExperienceTable>().General(n),
        BlockToWrite<ParameterBlock::NpTable>().General(n),
    };
}

void ApplyEdits(const EditRequest& request) {
    StatusEditor status = BlockToEdit<ParameterBlock::StatusBlock>();
    if (request.GoldTicked) status.SetGold(request.Gold);
    if (request.HpTicked) status.SetHp(request.Hp);
    if (request.CardsTicked) {
        CardTableEditor cards = BlockToEdit<ParameterBlock::CardTable>();
        for (std::size_t card = 0; card < CardCount; ++card)
            cards.SetCard(card, request.Cards);
    }

    GeneralNumber first = request.General;
    GeneralNumber last = request.General;
    if (request.General == AllGenerals) {
        first = 1;
        last = GeneralCount;
    } else if (request.General < 1 || request.General > GeneralCount) {
        return;
    }
    const struct {
        bool ticked;
        GeneralTableEditor table;
        Word16 value;
    } perGeneral[] = {
        {request.LevelTicked, BlockToEdit<ParameterBlock::LevelTable>(), request.Level},
        {request.ExperienceTicked, BlockToEdit<ParameterBlock::ExperienceTable>(),
         request.Experience},
        {request.TotalNpTicked, BlockToEdit<ParameterBlock::NpTable>(), request.TotalNp},
    };
    for (auto field : perGeneral) {
        if (!field.ticked) continue;
        for (GeneralNumber n = first; n <= last; ++n)
            field.table.SetGeneral(n, field.value);
    }
}

// ---- Writing the blocks in place -------------------------------------------

namespace {

// The bytes [Begin, End) of the file that one write carries: blocks that
// touch or overlap, never a byte between blocks.
struct WriteRun {
    std::int64_t Begin = 0;
    std::int64_t End = 0;
    std::size_t Length() const { return static_cast<std::size_t>(End - Begin); }
};

// Everything the write and its undo need, made before the check, in storage
// of fixed size: between the check and the first write nothing is allocated.
struct WritePlan {
    std::array<WriteRun, BlockCount> Runs{};
    std::size_t RunCount = 0;
    // The runs' bytes back to back, as they will be written and as the file
    // held them when last seen.
    std::array<std::uint8_t, AllBlocksLength> Written{};
    std::array<std::uint8_t, AllBlocksLength> Undo{};

    std::span<const WriteRun> RunList() const { return {Runs.data(), RunCount}; }
};

// Overwrites `plan` with the runs of the located blocks, the buffers put in
// where their blocks stand, and the bytes as last seen for the undo.
void PrepareWritePlan(WritePlan& plan) {
    std::array<WriteRun, BlockCount> blocks{};
    for (const ParameterBlock block : AllBlocks) {
        blocks[Index(block)] = {State.Offset(block),
                                std::int64_t{State.Offset(block)} + BlockLength(block)};
    }
    std::sort(blocks.begin(), blocks.end(),
              [](const WriteRun& a, const WriteRun& b) { return a.Begin < b.Begin; });
    plan.RunCount = 0;
    for (const WriteRun& run : blocks) {
        if (plan.RunCount > 0 && run.Begin <= plan.Runs[plan.RunCount - 1].End) {
            WriteRun& last = plan.Runs[plan.RunCount - 1];
            last.End = std::max(last.End, run.End);
        } else {
            plan.Runs[plan.RunCount++] = run;
        }
    }
    std::size_t at = 0;
    for (const WriteRun& run : plan.RunList()) {
        std::copy_n(State.FileBytes.begin() + run.Begin, run.Length(), plan.Undo.begin() + at);
        std::copy_n(State.FileBytes.begin() + run.Begin, run.Length(), plan.Written.begin() + at);
        PutBuffersIn({plan.Written.data() + at, run.Length()}, run.Begin);
        at += run.Length();
    }
}

// Overwrites the runs' places in the open file with `bytes`, the runs' bytes
// back to back.
bool OverwriteRunsInFile(SaveFile& file, const WritePlan& plan,
                         const std::array<std::uint8_t, AllBlocksLength>& bytes) {
    bool complete = true;
    std::size_t at = 0;
    for (const WriteRun& run : plan.RunList()) {
        complete &= file.WriteAt(run.Begin, bytes.data() + at, run.Length()) == run.Length();
        at += run.Length();
    }
    return complete;
}

// Overwrites the second-read buffer with the whole open file, of the length
// last seen; its bytes, or null when the file does not read whole so.
const std::uint8_t* ReadWholeFile(SaveFile& file) {
    std::vector<std::uint8_t>& into = SecondReadBuffer();
    into.resize(State.FileBytes.size());
    return file.ReadAt(0, into.data(), into.size()) == into.size() ? into.data() : nullptr;
}

// The open file is the very one last seen, of the same length.
bool IsFileLastSeen(SaveFile& file) {
    const std::optional<FileStatus> status = file.Status();
    return status && State.FileId && status->Identity == *State.FileId &&
           status->Length == static_cast<std::int64_t>(State.FileBytes.size());
}

// `found`, a whole file, holds the file as last seen outside the runs.
bool OutsideRunsAsLastSeen(const std::uint8_t* found, const WritePlan& plan) {
    const std::uint8_t* seen = State.FileBytes.data();
    std::int64_t from = 0;
    for (const WriteRun& run : plan.RunList()) {
        if (!std::equal(found + from, found + run.Begin, seen + from)) return false;
        from = run.End;
    }
    return std::equal(found + from, found + State.FileBytes.size(), seen + from);
}

// `found`, a whole file, holds the runs as written.
bool RunsAsWritten(const std::uint8_t* found, const WritePlan& plan) {
    std::size_t at = 0;
    for (const WriteRun& run : plan.RunList()) {
        if (!std::equal(found + run.Begin, found + run.End, plan.Written.begin() + at)) {
            return false;
        }
        at += run.Length();
    }
    return true;
}

bool HoldsAsLastSeen(const std::uint8_t* found) {
    return found != nullptr &&
           std::equal(found, found + State.FileBytes.size(), State.FileBytes.data());
}

// After a write or flush that failed, on the still open file: the runs get
// their earlier bytes back. True once that is flushed and the file reads back
// as last seen; what the file holds then counts, not how each write went (a
// run the failed write never reached may refuse its undo as well).
bool UndoOnOpenFile(SaveFile& file, const WritePlan& plan) {
    OverwriteRunsInFile(file, plan, plan.Undo);
    return file.Flush() && HoldsAsLastSeen(ReadWholeFile(file));
}

// After a close that failed the handle is gone, so the file is opened again.
// True when it then holds what was last seen, if need be once the runs got
// their earlier bytes back; those are written only while it is still the same
// file and nothing outside the runs has changed, so no other program's save is
// undone. Once the undo was flushed and read back, a close that fails again
// takes nothing from it.
bool UndoInReopenedFile(const WritePlan& plan) {
    SaveFile file(State.SaveFileName, FileSharing::DenyOtherWriters);
    file.TakeLease(LeaseKind::Write);
    if (!file.IsOpen() || !IsFileLastSeen(file)) return false;
    const std::uint8_t* found = ReadWholeFile(file);
    if (found == nullptr) return false;
    if (HoldsAsLastSeen(found)) return true;
    return OutsideRunsAsLastSeen(found, plan) && UndoOnOpenFile(file, plan);
}

// The runs as written become the file as last seen: the reference of the next
// Execute, and the image.
void CommitWrittenRuns(const WritePlan& plan) {
    std::size_t at = 0;
    for (const WriteRun& run : plan.RunList()) {
        std::copy_n(plan.Written.begin() + at, run.Length(), State.FileBytes.begin() + run.Begin);
        const std::int64_t imaged = std::min<std::int64_t>(run.End, State.ImageSize);
        if (imaged > run.Begin) {
            std::copy_n(plan.Written.begin() + at, imaged - run.Begin, State.SaveImage + run.Begin);
        }
        at += run.Length();
    }
}

// Each way out that wrote nothing, or undid it, leaves the edits discarded.
bool Refuse(const std::string& message, MessageIcon icon, bool staysLocated = false) {
    DiscardEdits();
    if (!staysLocated) State.Located = false;
    ShowMessage(message, icon);
    return false;
}

// `cause`: why the write failed, as the system said.
bool ReportFailedWrite(bool undone, SystemError cause) {
    return Refuse(WithCause(undone ? messages::WriteFailed : messages::UndoFailed, cause),
                  MessageIcon::Error);
}

std::function<void(WriteMoment)>& WriteProbe() {
    static std::function<void(WriteMoment)> probe;
    return probe;
}

void Probe(WriteMoment moment) {
    if (WriteProbe()) WriteProbe()(moment);
}

}  // namespace

void InstallWriteProbe(std::function<void(WriteMoment)> probe) {
    WriteProbe() = std::move(probe);
}

bool WriteParameterBlocks() {
    if (!State.Located) {
        ShowMessage(messages::NotLocated, MessageIcon::Exclamation);
        return false;
    }
    // Prepare: what the write and the undo need, and the buffer the check
    // reads into, before the file is opened.
    static WritePlan plan;
    PrepareWritePlan(plan);
    SecondReadBuffer().resize(State.FileBytes.size());

    SaveFile file(State.SaveFileName, FileSharing::DenyOtherWriters);
    if (!file.IsOpen()) {
        return Refuse(WithCause(messages::OpenFailed, file.LastError()), MessageIcon::Error, true);
    }
    // Where it is granted, no other program opens the file from the check to
    // the read-back: a game that saves then waits those moments instead of
    // writing between them. Refused, as while the game holds the file open,
    // the check and the read-back below tell.
    file.TakeLease(LeaseKind::Write);

    // Check: only into the very file last seen, and only while it holds every
    // byte it held then; never older blocks over newer progress.
    Probe(WriteMoment::CheckStarts);
    if (!IsFileLastSeen(file) || !HoldsAsLastSeen(ReadWholeFile(file))) {
        file.Close();
        return Refuse(messages::ChangedSinceSelect, MessageIcon::Exclamation);
    }
    // Write and flush, right after the check on the same handle: the moment
    // another writer could slip in between is as short as it can be made.
    Probe(WriteMoment::WriteStarts);
    if (!OverwriteRunsInFile(file, plan, plan.Written) || !file.Flush()) {
        // The write's cause, before the undo's calls say theirs.
        const SystemError cause = file.LastError();
        const bool undone = UndoOnOpenFile(file, plan);
        // The undo was flushed and read back: the close adds nothing to it,
        // and nothing is held across the message.
        file.Close();
        return ReportFailedWrite(undone, cause);
    }
    // Read back: anything but the blocks changed means another writer came in
    // between, and nothing more is written.
    const std::uint8_t* found = ReadWholeFile(file);
    const bool asWritten =
        found != nullptr && OutsideRunsAsLastSeen(found, plan) && RunsAsWritten(found, plan);
    // Close, the lease released first: a deferred write error may only show now.
    if (!file.Close()) return ReportFailedWrite(UndoInReopenedFile(plan), file.LastError());
    if (!asWritten) return Refuse(messages::ChangedSinceSelect, MessageIcon::Exclamation);
    // Commit.
    CommitWrittenRuns(plan);
    return true;
}

}  // namespace engine
