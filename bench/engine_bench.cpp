// The engine's work against the least the same work could cost: one memchr
// pass for the search, plain reads and a copy for Select (Execute: execute_bench).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/answered_messages.h"
#include "bench/bench_image.h"
#include "bench/ratio_reporter.h"
#include "engine/backup_history.h"
#include "engine/marker_filter.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/scripted_form.h"

namespace {

struct Scratch {
    Scratch() {
        folder = std::filesystem::temp_directory_path() / "nubiraka-bench";
        std::filesystem::create_directories(folder);
        save = (folder / "ヌビラカSA.QXD").string();
        backup = (folder / "ヌビラカSA.BAK").string();
        LocatableSaveFile().WriteTo(save);
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    std::string save, backup;
};

void BM_MemchrFloor(benchmark::State& state) {
    const std::vector<std::uint8_t> image = MarkersAtTheEndImage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(image.data(), AbsentByte, image.size()));
    }
}
BENCHMARK(BM_MemchrFloor);

// Registered once per filler (main), as BM_LocateBlocks/<filler>.
void BM_LocateBlocks(benchmark::State& state, const SearchFiller& filler) {
    engine::AllocateWorkAreas();
    const std::vector<std::uint8_t> image = LocatableImage(filler).Bytes();
    std::memcpy(engine::State.SaveImage, image.data(), image.size());
    engine::State.ImageSize = static_cast<std::int32_t>(image.size());
    for (auto _ : state) {
        engine::LocateBlocks();
        benchmark::DoNotOptimize(engine::State.BlockOffset);
    }
    for (std::size_t block = 0; block < engine::BlockCount; ++block) {
        if (engine::State.BlockOffset[block] !=
            static_cast<std::int32_t>(fixture::SaveFixture::BlockStart(engine::AllBlocks[block],
                                                                       LocatableMarkerAt[block]))) {
            state.SkipWithError("a marker was found before the one put near the end");
        }
    }
    engine::FreeWorkAreas();
}

// The five searches with one instruction set's filters, for scale: registered
// once for each that this processor runs (main), as BM_ScanWith/<name>.
void BM_ScanWith(benchmark::State& state, const engine::marker_filter::Filters* filters) {
    const std::vector<std::uint8_t> image = LocatableImage(SearchFillers().front()).Bytes();
    std::array<engine::MarkerWords, engine::BlockCount> words{};
    for (std::size_t block = 0; block < engine::BlockCount; ++block)
        words[block] = engine::WordsOf(engine::AllBlocks[block]);
    std::array<std::int32_t, engine::BlockCount> positions{};
    for (auto _ : state) {
        engine::marker_filter::ScanWith(*filters, image.data(),
                                        static_cast<std::int32_t>(image.size()), words, positions);
        benchmark::DoNotOptimize(positions);
    }
}

// The plain rule five times over, for scale.
void BM_PlainFiveSearches(benchmark::State& state) {
    const std::vector<std::uint8_t> image = MarkersAtTheEndImage();
    for (auto _ : state) {
        for (auto block : engine::AllBlocks) {
            benchmark::DoNotOptimize(engine::PlainMarkerPosition(
                image.data(), static_cast<std::int32_t>(image.size()), engine::WordsOf(block)));
        }
    }
}
BENCHMARK(BM_PlainFiveSearches);

void ReadWhole(const std::string& path, std::vector<char>& into) {
    std::ifstream in(path, std::ios::binary);
    in.read(into.data(), static_cast<std::streamsize>(into.size()));
}

void BM_ReadAndCopyFloor(benchmark::State& state) {
    Scratch scratch;
    std::vector<char> buffer(engine::SaveImageCapacity);
    for (auto _ : state) {
        ReadWhole(scratch.save, buffer);
        std::filesystem::copy_file(scratch.save, scratch.backup,
                                   std::filesystem::copy_options::overwrite_existing);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_ReadAndCopyFloor);

void BM_SelectPath(benchmark::State& state) {
    Scratch scratch;
    fixture::ScriptedForm form;
    form.Commands().Construct(std::nullopt);
    for (auto _ : state)
        form.Select(scratch.save);
    if (!engine::State.Located) state.SkipWithError("the bench file was not located");
    form.Commands().CloseApp();
}
BENCHMARK(BM_SelectPath);

// ---- Select with a backup history ------------------------------------------
// The engine's Select steps against the same durable work done plainly, both
// in one run, turn about, each in a folder of its own: one read of the save;
// the backup beside it and the history's copy each written to a temporary,
// flushed and renamed, their folders flushed; the history listed; and, once
// it holds 30 copies of the save, the oldest but one removed. Both read the
// save by the same rule: under a read lease, one read.

std::string OldStamp(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "2000-01-01 %02d-%02d-%02d.000", index / 3600 % 24,
                  index / 60 % 60, index % 60);
    return name;
}

// A history beside the saves in `folder` with `copies` copies of ヌビラカSA.QXD
// and, with two saves, as many of ヌビラカSB.QXD; the first save's folder names.
std::deque<std::string> MakeHistory(const std::filesystem::path& folder, int copies, int saves) {
    const std::filesystem::path history =
        folder / engine::PathFromUtf8(engine::BackupHistoryFolderName);
    std::filesystem::remove_all(history);
    std::filesystem::create_directories(history);
    const std::vector<std::uint8_t> bytes = LocatableSaveFile().Bytes();
    std::deque<std::string> first;
    for (int save = 0; save < saves; ++save) {
        const std::filesystem::path name =
            engine::PathFromUtf8(save == 0 ? "ヌビラカSA.QXD" : "ヌビラカSB.QXD");
        for (int i = 0; i < copies; ++i) {
            const std::string stamp = OldStamp(save * copies + i);
            std::filesystem::create_directories(history / stamp);
            fixture::WriteFileBytes((history / stamp / name).string(), bytes);
            // As a real history is: long past the ten minutes of a run still writing.
            const timespec hourAgo{std::time(nullptr) - 3600, 0};
            const timespec times[2] = {hourAgo, hourAgo};
            ::utimensat(AT_FDCWD, (history / stamp).c_str(), times, 0);
            if (save == 0) first.push_back(stamp);
        }
    }
    return first;
}

void FlushFolderPlainly(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(descriptor);
    ::close(descriptor);
}

void WriteDurablyPlainly(const std::vector<char>& bytes, const std::filesystem::path& target) {
    const std::filesystem::path temporary = target.parent_path() / ".plain.tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    benchmark::DoNotOptimize(::write(file, bytes.data(), bytes.size()));
    ::fsync(file);
    ::close(file);
    std::filesystem::rename(temporary, target);
    FlushFolderPlainly(target.parent_path());
}

// The listing as the history needs it: each entry's kind, links not
// followed, from the entry where the file system gives it.
void ListPlainly(const std::filesystem::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_type != DT_UNKNOWN) continue;
        struct stat status {};
        ::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW);
        benchmark::DoNotOptimize(status);
    }
    ::closedir(listing);
}

// The save read by Select's rule, plainly: under a read lease, one read.
void ReadUnderLeasePlainly(const std::string& save, std::vector<char>& bytes) {
    const int file = ::open(save.c_str(), O_RDONLY | O_CLOEXEC);
    ::fcntl(file, F_SETLEASE, F_RDLCK);
    struct stat status {};
    ::fstat(file, &status);
    bytes.resize(static_cast<std::size_t>(status.st_size));
    bytes.resize(static_cast<std::size_t>(
        std::max<ssize_t>(0, ::pread(file, bytes.data(), bytes.size(), 0))));
    ::fcntl(file, F_SETLEASE, F_UNLCK);
    ::close(file);
}

// The floor's Select: the same files, names and flushes, none of the checks.
struct PlainSelect {
    void Run(const std::string& save, int number) {
        std::vector<char> bytes;
        ReadUnderLeasePlainly(save, bytes);
        WriteDurablyPlainly(bytes, folder / "ヌビラカSA.BAK");
        std::filesystem::create_directory(history);
        ListPlainly(history);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2026-12-20 %02d-%02d-%02d.000", number / 3600 % 24,
                      number / 60 % 60, number % 60);
        std::filesystem::create_directory(history / stamp);
        WriteDurablyPlainly(bytes, history / stamp / engine::PathFromUtf8("ヌビラカSA.QXD"));
        FlushFolderPlainly(history);
        copies.push_back(stamp);
        if (copies.size() > engine::BackupHistoryCopiesPerSave) {
            // The first copy always stays.
            const std::filesystem::path oldest = history / copies[1];
            std::filesystem::remove(oldest / engine::PathFromUtf8("ヌビラカSA.QXD"));
            std::filesystem::remove(oldest);
            FlushFolderPlainly(history);
            copies.erase(copies.begin() + 1);
        }
    }

    std::filesystem::path folder, history;
    std::deque<std::string> copies;
};

void SelectSteps(const std::string& save) {
    engine::SetSaveFileName(save);
    if (engine::ReadSaveImage()) {
        engine::LocateBlocks();
        if (engine::LoadParameterBlocks(engine::AllGenerals)) engine::MakeBackup();
    }
}

// Registered once per history (main), as BM_SelectWithHistory/<copies>_copies_of_<saves>_saves.
void BM_SelectWithHistory(benchmark::State& state, int copies, int saves) {
    Scratch scratch;
    PlainSelect plain;
    plain.folder = scratch.folder / "plain";
    plain.history = plain.folder / engine::PathFromUtf8(engine::BackupHistoryFolderName);
    std::filesystem::create_directories(plain.folder);
    const std::string plainSave = (plain.folder / "ヌビラカSA.QXD").string();
    fixture::SaveFixture file = LocatableSaveFile();
    MakeHistory(scratch.folder, copies, saves);
    plain.copies = MakeHistory(plain.folder, copies, saves);
    engine::AllocateWorkAreas();
    using Clock = std::chrono::steady_clock;
    Clock::duration selecting{}, floor{};
    int number = 0;
    bool backedUp = true;
    for (auto _ : state) {
        // A new save each time, so that each Select adds a copy.
        state.PauseTiming();
        ++number;
        file.Bytes()[0] = static_cast<std::uint8_t>(number);
        file.Bytes()[1] = static_cast<std::uint8_t>(number >> 8);
        file.WriteTo(scratch.save);
        file.WriteTo(plainSave);
        if (copies == 0) {
            MakeHistory(scratch.folder, 0, saves);
            plain.copies = MakeHistory(plain.folder, 0, saves);
        }
        state.ResumeTiming();
        LastMessage().clear();
        // Turn about: what runs second finds the disk busy with the first's flushes.
        const auto timed = [](auto&& work) {
            const Clock::time_point start = Clock::now();
            work();
            return Clock::now() - start;
        };
        const auto select = [&] { selecting += timed([&] { SelectSteps(scratch.save); }); };
        const auto plainly = [&] { floor += timed([&] { plain.Run(plainSave, number); }); };
        if (number % 2 == 0) {
            select();
            plainly();
        } else {
            plainly();
            select();
        }
        backedUp = backedUp && LastMessage().empty() && engine::State.Located;
    }
    engine::FreeWorkAreas();
    if (!backedUp) state.SkipWithError("a Select's backup failed");
    const auto perSelect = [&](Clock::duration total) {
        return benchmark::Counter(std::chrono::duration<double>(total).count(),
                                  benchmark::Counter::kAvgIterations);
    };
    state.counters["select"] = perSelect(selecting);
    state.counters["floor"] = perSelect(floor);
}

}  // namespace

int main(int argc, char** argv) {
    AnswerEveryMessageOk();
    engine::IgnoreLeaseBreakSignal();
    std::vector<RatioBound> bounds;
    for (const SearchFiller& filler : SearchFillers()) {
        const std::string name = "BM_LocateBlocks/" + filler.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_LocateBlocks, filler);
        bounds.push_back({{name}, {"BM_MemchrFloor"}, 10.0});
    }
    for (const engine::marker_filter::Filters* filters :
         engine::marker_filter::AvailableFilters()) {
        const std::string name = std::string("BM_ScanWith/") + filters->name;
        benchmark::RegisterBenchmark(name.c_str(), BM_ScanWith, filters);
        bounds.push_back({{name}, {"BM_MemchrFloor"}, 0.0});
    }
    for (const auto& [copies, saves] : {std::pair{0, 1}, {30, 1}, {0, 2}, {30, 2}}) {
        const std::string name = "BM_SelectWithHistory/" + std::to_string(copies) + "_copies_of_" +
                                 std::to_string(saves) + "_saves";
        benchmark::RegisterBenchmark(name.c_str(), BM_SelectWithHistory, copies, saves)
            ->Iterations(200);
        bounds.push_back({{name, "select"}, {name, "floor"}, 1.05});
    }
    bounds.insert(bounds.end(), {{{"BM_PlainFiveSearches"}, {"BM_MemchrFloor"}, 0.0},
                                 {{"BM_SelectPath"}, {"BM_ReadAndCopyFloor"}, 1.2}});
    return RunWithRatios(argc, argv, std::move(bounds));
}
