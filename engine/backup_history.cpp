#include "engine/backup_history.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/save_file.h"

namespace engine {

namespace {

using std::chrono::milliseconds;

// A copy's folder is named for the local time it was taken, to the
// millisecond, so that the names sort as the copies were made:
// "2026-12-20 10-01-03.123".
constexpr std::string_view StampShape = "dddd-dd-dd dd-dd-dd.ddd";
// Milliseconds of the local wall clock, counted as if it were UTC.
using WallTime = std::chrono::sys_time<milliseconds>;

bool HasStampShape(std::string_view name) {
    if (name.size() != StampShape.size()) return false;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const bool digit = name[at] >= '0' && name[at] <= '9';
        if (StampShape[at] == 'd' ? !digit : name[at] != StampShape[at]) return false;
    }
    return true;
}

int Number(std::string_view name, std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i)
        value = value * 10 + (name[i] - '0');
    return value;
}

std::optional<WallTime> TimeOfStamp(std::string_view name) {
    if (!HasStampShape(name)) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{Number(name, 0, 4)},
                                           std::chrono::month{unsigned(Number(name, 5, 2))},
                                           std::chrono::day{unsigned(Number(name, 8, 2))}};
    const int hour = Number(name, 11, 2), minute = Number(name, 14, 2),
              second = Number(name, 17, 2);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return WallTime{std::chrono::sys_days{date}} + std::chrono::hours{hour} +
           std::chrono::minutes{minute} + std::chrono::seconds{second} +
           milliseconds{Number(name, 20, 3)};
}

std::string Digits(long long value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(std::max(0, width - int(text.size()))), '0') + text;
}

std::string StampOf(WallTime time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    return Digits(int(date.year()), 4) + "-" + Digits(unsigned(date.month()), 2) + "-" +
           Digits(unsigned(date.day()), 2) + " " + Digits(clock.hours().count(), 2) + "-" +
           Digits(clock.minutes().count(), 2) + "-" + Digits(clock.seconds().count(), 2) + "." +
           Digits(clock.subseconds().count(), 3);
}

WallTime LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const std::tm* local = std::localtime(&seconds);
    const auto fraction = std::chrono::duration_cast<milliseconds>(
        now - std::chrono::floor<std::chrono::seconds>(now));
    if (local == nullptr) return std::chrono::floor<milliseconds>(now);
    const std::chrono::year_month_day date{std::chrono::year{local->tm_year + 1900},
                                           std::chrono::month{unsigned(local->tm_mon + 1)},
                                           std::chrono::day{unsigned(local->tm_mday)}};
    return WallTime{std::chrono::sys_days{date}} + std::chrono::hours{local->tm_hour} +
           std::chrono::minutes{local->tm_min} + std::chrono::seconds{std::min(local->tm_sec, 59)} +
           fraction;
}

// The newest name the listing reads; a clock past it gets no new copy.
constexpr WallTime LastStamp =
    WallTime{std::chrono::sys_days{std::chrono::year{9999} / std::chrono::December / 31}} +
    std::chrono::days{1} - milliseconds{1};
constexpr WallTime FirstStamp =
    WallTime{std::chrono::sys_days{std::chrono::year{0} / std::chrono::January / 1}};

// A name in a folder, joined as the system's paths are, without the
// standard library's path parsing for every one of the history's names.
std::string Inside(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    constexpr char Separator = '\\';
#else
    constexpr char Separator = '/';
#endif
    if (folder.empty()) return name;
    return folder.back() == Separator ? folder + name : folder + Separator + name;
}

// The history's dated folders, oldest first, and the copies among them of the
// save named `name`: the one rule of what is a copy, a plain file of the
// save's name in a real folder named as a stamp. When it `cleans`, only the
// save's own folders are cleaned: a dated folder holding another save's copy
// is never opened. A dated folder without the copy, untouched for
// LeftoverAge, loses the temporary a killed run of this save left there, and
// goes once it is empty; one a run may still be writing is left alone.
struct Listing {
    std::vector<std::string> folders;  // names, of any save
    std::vector<std::string> copies;   // folder names holding this save's copy
    bool removed = false;              // a dated folder went
};
enum class Cleaning { Cleans, OnlyLooks };
std::optional<Listing> ListHistory(const std::string& history, const std::string& name,
                                   Cleaning cleaning, SystemError* error = nullptr) {
    const std::optional<std::vector<FolderEntry>> entries = ListFolder(history, error);
    if (!entries) return std::nullopt;
    std::vector<const FolderEntry*> dated;
    for (const FolderEntry& entry : *entries) {
        // A link of that name is the player's: no copy, never removed.
        if (entry.Kind == EntryKind::Folder && HasStampShape(entry.Name)) dated.push_back(&entry);
    }
    std::sort(dated.begin(), dated.end(),
              [](const FolderEntry* a, const FolderEntry* b) { return a->Name < b->Name; });
    const std::string temporary = TemporaryNameFor(name);
    Listing listing;
    for (const FolderEntry* folder : dated) {
        const std::string path = Inside(history, folder->Name);
        if (const std::optional<FolderEntry> copy = EntryAt(Inside(path, name))) {
            if (copy->Kind == EntryKind::File) listing.copies.push_back(folder->Name);
            listing.folders.push_back(folder->Name);
            continue;
        }
        if (const std::optional<FolderEntry> standing =
                cleaning == Cleaning::Cleans ? EntryAt(path) : std::nullopt;
            standing && IsLeftover(standing->Modified)) {
            const std::string left = Inside(path, temporary);
            if (const std::optional<FolderEntry> file = EntryAt(left);
                file && file->Kind == EntryKind::File && IsLeftover(file->Modified)) {
                RemovePlainFile(left);
            }
            // Refused unless empty: another save's copy keeps its folder.
            if (RemoveEmptyFolder(path)) {
                listing.removed = true;
                continue;
            }
        }
        listing.folders.push_back(folder->Name);
    }
    return listing;
}

// A new folder named for now, or for just after the newest there should the
// clock stand behind it, so that the newest copy always sorts last; never
// past the last name the listing reads.
std::optional<std::string> NewStampFolder(const std::string& history,
                                          const std::vector<std::string>& existing,
                                          SystemError& error) {
    WallTime time = std::max(LocalNow(), FirstStamp);
    if (!existing.empty()) {
        if (const auto newest = TimeOfStamp(existing.back())) {
            time = std::max(time, *newest + milliseconds{1});
        }
    }
    time = std::min(time, LastStamp);
    constexpr int Tries = 16;
    for (int attempt = 0; attempt < Tries && time <= LastStamp;
         ++attempt, time += milliseconds{1}) {
        const std::string folder = Inside(history, StampOf(time));
        switch (MakeFolder(folder, &error)) {
            case MadeFolder::Made:
                return folder;
            case MadeFolder::Existed:
                continue;
            case MadeFolder::Failed:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// The copy and then its folder, once that is empty.
bool RemoveCopy(const std::string& folder, const std::string& name) {
    RemovePlainFile(Inside(folder, name));
    return RemoveEmptyFolder(folder);
}

}  // namespace

std::string BackupHistoryFolder(const std::string& saveFileName) {
    return Utf8FromPath(PathFromUtf8(saveFileName).parent_path() /
                        PathFromUtf8(BackupHistoryFolderName));
}

FileResult AddToBackupHistory(const std::string& saveFileName,
                              const std::vector<std::uint8_t>& bytes) {
    const std::string history = BackupHistoryFolder(saveFileName);
    const std::string name = Utf8FromPath(PathFromUtf8(saveFileName).filename());
    SystemError error;
    // Never through a link: a link at the history's name is no folder to use.
    if (MakeFolder(history, &error) == MadeFolder::Failed) return FileResult::Failure(error);
    std::optional<Listing> listing = ListHistory(history, name, Cleaning::Cleans, &error);
    if (!listing) return FileResult::Failure(error);
    bool removed = listing->removed;
    const auto flushed = [&history](bool changed) {
        return changed ? FlushFolder(history) : FileResult(true);
    };

    std::vector<std::string>& copies = listing->copies;  // of this save, oldest first
    // A state kept once is kept: the Select after a restore files nothing.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        if (FileHolds(Inside(Inside(history, *copy), name), bytes)) return flushed(removed);
    }

    const std::optional<std::string> folder = NewStampFolder(history, listing->folders, error);
    if (!folder) return FileResult::Failure(error);
    if (const FileResult written = WriteFileReplacing(
            bytes.data(), bytes.size(), Inside(*folder, name), TemporaryNameFor(name));
        !written) {
        RemoveEmptyFolder(*folder);
        flushed(true);
        return written;
    }
    // The new copy's folder reaches the disk before any older copy goes.
    if (const FileResult folderFlushed = FlushFolder(history); !folderFlushed) {
        return folderFlushed;
    }
    copies.push_back(Utf8FromPath(PathFromUtf8(*folder).filename()));
    // The first copy is the save as this editor first saw it: it always stays.
    removed = false;
    while (copies.size() > BackupHistoryCopiesPerSave) {
        removed = RemoveCopy(Inside(history, copies[1]), name) || removed;
        copies.erase(copies.begin() + 1);
    }
    return flushed(removed);
}

bool HasBackupHistory(const std::string& saveFileName) {
    const std::optional<FolderEntry> history = EntryAt(BackupHistoryFolder(saveFileName));
    return history && history->Kind == EntryKind::Folder;
}

std::vector<HistoryCopy> BackupCopiesOf(const std::string& saveFileName) {
    const std::string history = BackupHistoryFolder(saveFileName);
    const std::string name = Utf8FromPath(PathFromUtf8(saveFileName).filename());
    std::vector<HistoryCopy> copies;
    // Only looked at: what a killed run left is cleaned by the next Select.
    const std::optional<Listing> listing = ListHistory(history, name, Cleaning::OnlyLooks);
    if (!listing) return copies;
    for (const std::string& folder : listing->copies)
        copies.push_back({Inside(Inside(history, folder), name), folder});
    return copies;
}

bool IsHistoryFolderName(std::string_view name) {
    // As the file system tells folder names apart: Windows ignores the case.
    const std::string_view history = BackupHistoryFolderName;
    return name.size() == history.size() &&
           std::equal(name.begin(), name.end(), history.begin(), [](char a, char b) {
#ifdef _WIN32
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
#else
               return a == b;
#endif
           });
}

std::optional<std::string> SaveOfBackupCopy(const std::string& fileName) {
    // Lexically: ".." leads out of a folder, not into it.
    const std::filesystem::path file = PathFromUtf8(fileName).lexically_normal();
    for (std::filesystem::path folder = file.parent_path(); folder.has_relative_path();
         folder = folder.parent_path()) {
        if (IsHistoryFolderName(Utf8FromPath(folder.filename()))) {
            return Utf8FromPath(folder.parent_path() / file.filename());
        }
    }
    return std::nullopt;
}

}  // namespace engine
