// The restore from the history against the same durable work done plainly,
// both in one run, turn about, each in a folder of its own: the save as it
// is now read (twice, the read rule's pause apart, as the engine's rule
// reads it) and filed in the history, written to a temporary, flushed,
// renamed and the folders flushed; once the history holds 30 copies, the
// oldest but one removed; the copy read, written beside the save, flushed
// and renamed over it, the folder flushed.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/answered_messages.h"
#include "bench/bench_image.h"
#include "bench/ratio_reporter.h"
#include "engine/backup_history.h"
#include "engine/backup_restore.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"

namespace {

const std::string SaveName = "ヌビラカSA.QXD";

std::string OldStamp(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "2000-01-01 %02d-%02d-%02d.000", index / 3600 % 24,
                  index / 60 % 60, index % 60);
    return name;
}

// A history of `copies` copies of the save beside it, an hour old as a real
// history's are; the folder names, oldest first.
std::deque<std::string> MakeHistory(const std::filesystem::path& folder, int copies,
                                    const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path history =
        folder / engine::PathFromUtf8(engine::BackupHistoryFolderName);
    std::filesystem::remove_all(history);
    std::filesystem::create_directories(history);
    std::deque<std::string> stamps;
    for (int i = 0; i < copies; ++i) {
        const std::string stamp = OldStamp(i);
        std::filesystem::create_directories(history / stamp);
        fixture::WriteFileBytes((history / stamp / engine::PathFromUtf8(SaveName)).string(), bytes);
        const timespec hourAgo{std::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ::utimensat(AT_FDCWD, (history / stamp).c_str(), times, 0);
        stamps.push_back(stamp);
    }
    return stamps;
}

void FlushFolderPlainly(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(descriptor);
    ::close(descriptor);
}

void WriteDurablyPlainly(const std::vector<std::uint8_t>& bytes,
                         const std::filesystem::path& target) {
    const std::filesystem::path temporary = target.parent_path() / ".plain.tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    benchmark::DoNotOptimize(::write(file, bytes.data(), bytes.size()));
    ::fsync(file);
    ::close(file);
    ::rename(temporary.c_str(), target.c_str());
    FlushFolderPlainly(target.parent_path());
}

void ReadPlainly(const std::filesystem::path& path, std::vector<std::uint8_t>& into) {
    const int file = ::open(path.c_str(), O_RDONLY);
    struct stat status {};
    ::fstat(file, &status);
    into.resize(static_cast<std::size_t>(status.st_size));
    benchmark::DoNotOptimize(::pread(file, into.data(), into.size(), 0));
    ::close(file);
}

// The floor's restore: the same files, names, reads and flushes, none of the checks.
struct PlainRestore {
    void Run(const std::filesystem::path& copy, int number) {
        // The save as it is now, by the read rule: once, under a read lease.
        const int file = ::open(save.c_str(), O_RDONLY | O_CLOEXEC);
        ::fcntl(file, F_SETLEASE, F_RDLCK);
        struct stat status {};
        ::fstat(file, &status);
        now.resize(static_cast<std::size_t>(status.st_size));
        benchmark::DoNotOptimize(::pread(file, now.data(), now.size(), 0));
        ::fcntl(file, F_SETLEASE, F_UNLCK);
        ::close(file);
        // Filed in the history.
        DIR* listing = ::opendir(history.c_str());
        while (const dirent* entry = ::readdir(listing)) {
            struct stat found {};
            ::fstatat(::dirfd(listing), entry->d_name, &found, AT_SYMLINK_NOFOLLOW);
            benchmark::DoNotOptimize(found);
        }
        ::closedir(listing);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2026-12-20 %02d-%02d-%02d.000", number / 3600 % 24,
                      number / 60 % 60, number % 60);
        std::filesystem::create_directory(history / stamp);
        WriteDurablyPlainly(now, history / stamp / engine::PathFromUtf8(SaveName));
        FlushFolderPlainly(history);
        stamps.push_back(stamp);
        if (stamps.size() > engine::BackupHistoryCopiesPerSave) {
            const std::filesystem::path oldest = history / stamps[1];
            ::unlink((oldest / engine::PathFromUtf8(SaveName)).c_str());
            ::rmdir(oldest.c_str());
            FlushFolderPlainly(history);
            stamps.erase(stamps.begin() + 1);
        }
        // The copy in the save's place.
        ReadPlainly(copy, bytes);
        WriteDurablyPlainly(bytes, save);
    }

    std::filesystem::path save, history;
    std::deque<std::string> stamps;
    std::vector<std::uint8_t> now, bytes;
};

struct Side {
    explicit Side(const std::filesystem::path& at) : folder(at) {
        std::filesystem::create_directories(folder);
        save = folder / engine::PathFromUtf8(SaveName);
    }
    std::filesystem::path folder, save;
};

// Registered once per history (main), as BM_Restore/<copies>_copies.
void BM_Restore(benchmark::State& state, int copies) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / "nubiraka-restore-bench";
    std::filesystem::remove_all(scratch);
    const Side engineSide(scratch / "engine");
    const Side plainSide(scratch / "plain");
    fixture::SaveFixture file = LocatableSaveFile();
    const std::vector<std::uint8_t> first = file.Bytes();
    const auto copyOf = [](const Side& side, const std::string& stamp) {
        return side.folder / engine::PathFromUtf8(engine::BackupHistoryFolderName) / stamp /
               engine::PathFromUtf8(SaveName);
    };
    PlainRestore plain;
    plain.save = plainSide.save;
    plain.history = plainSide.folder / engine::PathFromUtf8(engine::BackupHistoryFolderName);
    MakeHistory(engineSide.folder, copies, first);
    plain.stamps = MakeHistory(plainSide.folder, copies, first);
    const std::string engineCopy = copyOf(engineSide, OldStamp(0)).string();
    const std::filesystem::path plainCopy = copyOf(plainSide, OldStamp(0));
    using Clock = std::chrono::steady_clock;
    Clock::duration restoring{}, floor{};
    int number = 0;
    bool restored = true;
    for (auto _ : state) {
        // A new save each time, so that each restore files a copy; a history
        // of one stays one.
        state.PauseTiming();
        ++number;
        file.Bytes()[0] = static_cast<std::uint8_t>(number);
        file.Bytes()[1] = static_cast<std::uint8_t>(number >> 8);
        file.WriteTo(engineSide.save.string());
        file.WriteTo(plainSide.save.string());
        if (copies == 1) {
            MakeHistory(engineSide.folder, copies, first);
            plain.stamps = MakeHistory(plainSide.folder, copies, first);
        }
        state.ResumeTiming();
        const auto timed = [](auto&& work) {
            const Clock::time_point start = Clock::now();
            work();
            return Clock::now() - start;
        };
        const auto restore = [&] {
            restoring += timed([&] {
                restored =
                    restored && engine::RestoreFromCopy(engineSide.save.string(), engineCopy) ==
                                    engine::RestoreOutcome::Restored;
            });
        };
        const auto plainly = [&] { floor += timed([&] { plain.Run(plainCopy, number); }); };
        // Turn about: what runs second finds the disk busy with the first's flushes.
        if (number % 2 == 0) {
            restore();
            plainly();
        } else {
            plainly();
            restore();
        }
    }
    std::error_code error;
    std::filesystem::remove_all(scratch, error);
    if (!restored) state.SkipWithError("a restore failed");
    const auto perRestore = [&](Clock::duration total) {
        return benchmark::Counter(std::chrono::duration<double>(total).count(),
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["restore"] = perRestore(restoring);
    state.counters["floor"] = perRestore(floor);
}

}  // namespace

int main(int argc, char** argv) {
    AnswerEveryMessageOk();
    // Before the first lease, the engine's and the floor's.
    engine::IgnoreLeaseBreakSignal();
    std::vector<RatioBound> bounds;
    for (const int copies : {1, 30}) {
        const std::string name = "BM_Restore/" + std::to_string(copies) + "_copies";
        benchmark::RegisterBenchmark(name.c_str(), BM_Restore, copies)->Iterations(200);
        bounds.push_back({{name, "restore"}, {name, "floor"}, 1.05});
    }
    return RunWithRatios(argc, argv, std::move(bounds));
}
