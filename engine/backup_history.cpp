#include "engine/backup_history.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/save_file.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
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

bool IsRealFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

bool IsPlainFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

bool FileHolds(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    if (fs::file_size(path, error) != bytes.size() || error) return false;
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> held(bytes.size());
    file.read(reinterpret_cast<char*>(held.data()), static_cast<std::streamsize>(held.size()));
    return file.gcount() == static_cast<std::streamsize>(held.size()) && held == bytes;
}

// The folders of the history that this editor names, oldest first, and the
// copies among them of the save named `name`. A folder without that copy is
// cleared of what a killed run left in it (a run makes a new folder for each
// copy, so a finished copy never has a temporary beside it); one left empty goes.
struct Listing {
    std::vector<fs::path> folders;
    std::vector<fs::path> copies;
};
Listing ListHistory(const fs::path& history, const fs::path& name) {
    std::vector<std::pair<fs::path, bool>> found;  // each folder, and whether it has the copy
    std::error_code error;
    for (fs::directory_iterator entry(history, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path& folder = entry->path();
        // The kinds the listing already gives: no look-up of its own per entry.
        std::error_code kind;
        if (entry->is_symlink(kind) || !entry->is_directory(kind) ||
            !HasStampShape(Utf8FromPath(folder.filename()))) {
            continue;
        }
        const bool hasCopy = IsPlainFile(folder / name);
        if (!hasCopy) {
            RemoveLeftoverTemporaries(Utf8FromPath(folder));
            std::error_code removing;
            if (fs::is_empty(folder, removing) && !removing) {
                fs::remove(folder, removing);
                continue;
            }
        }
        found.emplace_back(folder, hasCopy);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first.filename() < b.first.filename(); });
    Listing listing;
    for (const auto& [folder, hasCopy] : found) {
        listing.folders.push_back(folder);
        if (hasCopy) listing.copies.push_back(folder / name);
    }
    return listing;
}

// A new folder named for now, or for just after the newest there should the
// clock stand behind it, so that the newest copy always sorts last.
std::optional<fs::path> NewStampFolder(const fs::path& history,
                                       const std::vector<fs::path>& existing) {
    WallTime time = LocalNow();
    if (!existing.empty()) {
        if (const auto newest = TimeOfStamp(Utf8FromPath(existing.back().filename()))) {
            time = std::max(time, *newest + milliseconds{1});
        }
    }
    constexpr int Tries = 16;
    for (int attempt = 0; attempt < Tries; ++attempt, time += milliseconds{1}) {
        const fs::path folder = history / PathFromUtf8(StampOf(time));
        std::error_code error;
        if (fs::create_directory(folder, error)) return folder;
        if (error) return std::nullopt;
    }
    return std::nullopt;
}

void RemoveCopy(const fs::path& copy) {
    std::error_code error;
    if (IsPlainFile(copy)) fs::remove(copy, error);
    fs::remove(copy.parent_path(), error);  // only once it is empty
}

}  // namespace

std::string BackupHistoryFolder(const std::string& saveFileName) {
    return Utf8FromPath(PathFromUtf8(saveFileName).parent_path() /
                        PathFromUtf8(BackupHistoryFolderName));
}

bool AddToBackupHistory(const std::string& saveFileName, const std::vector<std::uint8_t>& bytes) {
    const fs::path history = PathFromUtf8(BackupHistoryFolder(saveFileName));
    const fs::path name = PathFromUtf8(saveFileName).filename();
    std::error_code error;
    fs::create_directory(history, error);
    if (error || !IsRealFolder(history)) return false;  // never through a link

    Listing listing = ListHistory(history, name);
    std::vector<fs::path>& copies = listing.copies;  // of this save, oldest first
    if (!copies.empty() && FileHolds(copies.back(), bytes)) return true;

    const std::optional<fs::path> folder = NewStampFolder(history, listing.folders);
    if (!folder) return false;
    if (!WriteFileReplacing(bytes.data(), bytes.size(), Utf8FromPath(*folder / name))) {
        fs::remove(*folder, error);
        return false;
    }
    copies.push_back(*folder / name);
    // The first copy is the save as this editor first saw it: it always stays.
    while (copies.size() > BackupHistoryCopiesPerSave) {
        RemoveCopy(copies[1]);
        copies.erase(copies.begin() + 1);
    }
    return true;
}

bool HasBackupHistory(const std::string& saveFileName) {
    return IsRealFolder(PathFromUtf8(BackupHistoryFolder(saveFileName)));
}

std::vector<HistoryCopy> BackupCopiesOf(const std::string& saveFileName) {
    const fs::path history = PathFromUtf8(BackupHistoryFolder(saveFileName));
    const fs::path name = PathFromUtf8(saveFileName).filename();
    std::vector<HistoryCopy> copies;
    if (!IsRealFolder(history)) return copies;
    std::error_code error;
    for (fs::directory_iterator entry(history, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code kind;
        const std::string stamp = Utf8FromPath(entry->path().filename());
        if (entry->is_symlink(kind) || !entry->is_directory(kind) || !HasStampShape(stamp) ||
            !IsPlainFile(entry->path() / name)) {
            continue;
        }
        copies.push_back({Utf8FromPath(entry->path() / name), stamp});
    }
    std::sort(copies.begin(), copies.end(),
              [](const HistoryCopy& a, const HistoryCopy& b) { return a.Stamp < b.Stamp; });
    return copies;
}

}  // namespace engine
