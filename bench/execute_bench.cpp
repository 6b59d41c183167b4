// Execute through the command layer against the same file work done plainly:
// open, a write lease, fstat, read the whole file and compare it, five
// positioned writes, fsync, read it back and compare, the lease released, close. Saves of 64 KiB to
// 16 MiB, subject and floor interleaved in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/answered_messages.h"
#include "bench/bench_image.h"
#include "bench/ratio_reporter.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/scripted_form.h"

namespace {

// A save of `length` bytes: the save-like image with its five blocks, then filler.
struct SaveOfLength {
    explicit SaveOfLength(std::size_t length) {
        folder = std::filesystem::temp_directory_path() /
                 ("nubiraka-execute-bench-" + std::to_string(length));
        std::filesystem::create_directories(folder);
        save = (folder / "ヌビラカSA.QXD").string();
        bytes = LocatableSaveFile().Bytes();
        if (length < bytes.size()) {
            // Every block near the end of a shorter image as well.
            fixture::SaveFixture shorter(length, fixture::Filler::SaveLike, 42);
            for (std::size_t i = 0; i < engine::BlockCount; ++i) {
                shorter.PutBlock(engine::AllBlocks[i],
                                 LocatableMarkerAt[i] - (engine::SaveImageCapacity - length));
            }
            bytes = shorter.Bytes();
        }
        bytes.resize(length, 0x00);
        fixture::WriteFileBytes(save, bytes);
    }
    ~SaveOfLength() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    std::string save;
    std::vector<std::uint8_t> bytes;
};

// Where the blocks of the bench file lie, for the floor's writes.
std::vector<std::pair<off_t, std::size_t>> BlockSpans(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::pair<off_t, std::size_t>> spans;
    for (const engine::ParameterBlock block : engine::AllBlocks) {
        const auto at = fixture::MarkerPositionIn(bytes, block);
        spans.emplace_back(
            static_cast<off_t>(*at + engine::Markers[engine::Index(block)].Displacement),
            static_cast<std::size_t>(engine::BlockLength(block)));
    }
    return spans;
}

void BM_PlainExecuteFloor(benchmark::State& state, std::size_t length) {
    const SaveOfLength file(length);
    const auto spans = BlockSpans(file.bytes);
    std::vector<std::uint8_t> buffer(length);
    bool whole = true;
    for (auto _ : state) {
        const int descriptor = ::open(file.save.c_str(), O_RDWR | O_CLOEXEC);
        ::fcntl(descriptor, F_SETLEASE, F_WRLCK);
        struct stat status {};
        ::fstat(descriptor, &status);
        whole &= ::pread(descriptor, buffer.data(), length, 0) == static_cast<ssize_t>(length);
        benchmark::DoNotOptimize(std::memcmp(buffer.data(), file.bytes.data(), length));
        for (const auto& [at, count] : spans)
            whole &= ::pwrite(descriptor, file.bytes.data() + at, count, at) ==
                     static_cast<ssize_t>(count);
        ::fsync(descriptor);
        whole &= ::pread(descriptor, buffer.data(), length, 0) == static_cast<ssize_t>(length);
        benchmark::DoNotOptimize(std::memcmp(buffer.data(), file.bytes.data(), length));
        ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        ::close(descriptor);
    }
    if (!whole) state.SkipWithError("a read or write came back short");
}

// Select once; Execute with nothing ticked over and over, so that every run
// writes the same bytes as the floor.
void BM_Execute(benchmark::State& state, std::size_t length) {
    const SaveOfLength file(length);
    fixture::ScriptedForm form;
    form.Commands().Construct(std::nullopt);
    form.Select(file.save);
    for (int box = 0; box < editor::TickBoxCount; ++box)
        form.SetTick(static_cast<editor::TickBox>(box), false);
    for (auto _ : state)
        form.Commands().Button3Click();
    if (LastMessage() != engine::messages::EditDone) state.SkipWithError("a write was refused");
    form.Commands().CloseApp();
}

}  // namespace

int main(int argc, char** argv) {
    AnswerEveryMessageOk();
    engine::IgnoreLeaseBreakSignal();
    std::vector<RatioBound> bounds;
    const std::pair<const char*, std::size_t> sizes[] = {{"64KiB", 64 * 1024},
                                                         {"256KiB", 256 * 1024},
                                                         {"1MiB", 1024 * 1024},
                                                         {"16MiB", 16 * 1024 * 1024}};
    for (const auto& [name, length] : sizes) {
        const std::string subject = std::string("BM_Execute/") + name;
        const std::string floor = std::string("BM_PlainExecuteFloor/") + name;
        benchmark::RegisterBenchmark(subject.c_str(), BM_Execute, length);
        benchmark::RegisterBenchmark(floor.c_str(), BM_PlainExecuteFloor, length);
        bounds.push_back({{subject}, {floor}, 1.05});
    }
    // Subject and floor in turn, so that the disk's moods fall on both alike.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=10";
    arguments.insert(arguments.begin() + 1, {interleave.data(), repetitions.data()});
    int count = static_cast<int>(arguments.size());
    return RunWithRatios(count, arguments.data(), std::move(bounds));
}
