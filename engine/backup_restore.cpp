#include "engine/backup_restore.h"

#include <algorithm>
#include <cstdint>

#include "engine/backup_history.h"
#include "engine/save_file.h"
#include "engine/save_reading.h"

namespace engine {

namespace {

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& utf8Path) {
    return ReadSmallFile(utf8Path, static_cast<std::size_t>(MaxSaveFileLength));
}

// "2026-12-20 10-01-03.123" as the player reads it: "2026/12/20 10:01:03".
std::string TakenText(const std::string& stamp) {
    std::string text = stamp.substr(0, stamp.find('.'));
    text[4] = text[7] = '/';
    text[13] = text[16] = ':';
    return text;
}

}  // namespace

std::vector<RestorePoint> RestorePointsOf(const std::string& saveFileName) {
    const std::optional<std::vector<std::uint8_t>> now = ReadWhole(saveFileName);
    const std::vector<HistoryCopy> copies = BackupCopiesOf(saveFileName);
    std::vector<RestorePoint> points;
    for (std::size_t index = 0; index < copies.size(); ++index) {
        RestorePoint point;
        point.Path = copies[index].Path;
        point.Taken = TakenText(copies[index].Stamp);
        point.First = index == 0;
        if (const auto bytes = ReadWhole(point.Path)) {
            point.SameAsNow = now && *now == *bytes;
            // Searched as Select searches the image: within its first bytes.
            const auto searched =
                static_cast<std::int32_t>(std::min<std::size_t>(bytes->size(), SaveImageCapacity));
            const BlockSearch search = SearchBlocks(bytes->data(), searched);
            if (search.AllFound) {
                const auto status =
                    static_cast<std::size_t>(search.Offsets[Index(ParameterBlock::StatusBlock)]);
                const StatusView view(
                    std::span<const std::uint8_t>(*bytes).subspan(status).first<StatusBytes>());
                point.Gold = view.Gold();
                point.Hp = view.HpSecond();
            }
        }
        points.push_back(point);
    }
    std::reverse(points.begin(), points.end());
    return points;
}

namespace {

// The restore's bytes, kept from one restore to the next.
struct RestoreBuffers {
    std::vector<std::uint8_t> copy, now, writtenSince;
};
RestoreBuffers& Buffers() {
    static RestoreBuffers buffers;
    return buffers;
}

}  // namespace

RestoreOutcome RestoreFromCopy(const std::string& saveFileName, const std::string& copyPath,
                               SystemError* cause) {
    SystemError ignored;
    SystemError& error = cause != nullptr ? *cause : ignored;
    error = {};
    RestoreBuffers& buffers = Buffers();
    if (!ReadSmallFileInto(copyPath, static_cast<std::size_t>(MaxSaveFileLength), buffers.copy,
                           &error)) {
        return RestoreOutcome::Failed;
    }
    // The save as it is now, by the rule Select reads it by: one whole save.
    std::vector<std::uint8_t>& now = buffers.now;
    FileStatus status;
    switch (ReadSaveAsItIsNow(saveFileName, now, status, &error)) {
        case SaveReading::NotOpened:
            return RestoreOutcome::SaveNotOpened;
        case SaveReading::BeingWritten:
            return RestoreOutcome::SaveBeingWritten;
        case SaveReading::TooLong:
            return RestoreOutcome::Failed;
        case SaveReading::Whole:
            break;
    }
    // A read that stopped short is no whole save to keep.
    if (now.size() != static_cast<std::size_t>(status.Length)) return RestoreOutcome::Failed;
    // A restore that would be refused changes nothing, the history included.
    if (!CanBeReplaced(saveFileName)) return RestoreOutcome::SaveNotOpened;
    if (!HasOneName(saveFileName)) return RestoreOutcome::Failed;
    // Never a way back that loses the save as it is now.
    if (const FileResult filed = AddToBackupHistory(saveFileName, now); !filed) {
        error = filed.Error();
        return RestoreOutcome::Failed;
    }
    const ReplacementCheck check{status.Identity, now, static_cast<std::size_t>(MaxSaveFileLength),
                                 MaxSelectReads, SelectRereadAfter};
    SystemError replacing;
    switch (
        ReplaceIfUnchanged(saveFileName, check, buffers.copy, buffers.writtenSince, replacing)) {
        case Replacement::Changed:
            return RestoreOutcome::SaveBeingWritten;
        case Replacement::Failed:
            error = replacing;
            return RestoreOutcome::Failed;
        case Replacement::Held:
            error = replacing;
            return RestoreOutcome::SaveNotOpened;
        case Replacement::Replaced:
            break;
    }
    // What the game wrote into the old file in the moment of the rename.
    if (!buffers.writtenSince.empty()) AddToBackupHistory(saveFileName, buffers.writtenSince);
    return RestoreOutcome::Restored;
}

}  // namespace engine
