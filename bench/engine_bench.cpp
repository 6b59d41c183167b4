// The engine's work against the least the same work could cost: one memchr
// pass for the search, plain reads and a copy for Select, two reads for Execute.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_image.h"
#include "bench/ratio_reporter.h"
#include "engine/marker_filter.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/scripted_form.h"

namespace {

// Every question is answered OK; the last message tells how a command ended.
std::string LastMessage;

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

void BM_ReadTwiceFloor(benchmark::State& state) {
    Scratch scratch;
    std::vector<char> buffer(engine::SaveImageCapacity);
    for (auto _ : state) {
        ReadWhole(scratch.save, buffer);
        ReadWhole(scratch.save, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_ReadTwiceFloor);

// For scale beside that floor: the same file work done plainly. Read, compare
// with what was read before, write back the last 1,100 bytes (where the blocks
// lie), read again.
void BM_PlainExecuteWork(benchmark::State& state) {
    Scratch scratch;
    std::vector<char> before(engine::SaveImageCapacity), buffer(engine::SaveImageCapacity);
    ReadWhole(scratch.save, before);
    constexpr std::streamsize BlocksSpan = 1100;
    constexpr std::streamoff SpanBegin = engine::SaveImageCapacity - BlocksSpan;
    for (auto _ : state) {
        ReadWhole(scratch.save, buffer);
        benchmark::DoNotOptimize(std::memcmp(buffer.data(), before.data(), buffer.size()));
        std::fstream out(scratch.save, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(SpanBegin);
        out.write(buffer.data() + SpanBegin, BlocksSpan);
        out.close();
        ReadWhole(scratch.save, buffer);
    }
}
BENCHMARK(BM_PlainExecuteWork);

// Select once, take the recommended values, then Execute with OK over and over.
void BM_ExecutePath(benchmark::State& state) {
    Scratch scratch;
    fixture::ScriptedForm form;
    form.Commands().Construct(std::nullopt);
    form.Select(scratch.save);
    form.Commands().Button2Click();
    for (auto _ : state)
        form.Commands().Button3Click();
    if (LastMessage != engine::messages::EditDone) state.SkipWithError("a write was refused");
    form.Commands().CloseApp();
}
BENCHMARK(BM_ExecutePath);

}  // namespace

int main(int argc, char** argv) {
    engine::InstallMessagePresenter([](const engine::Message& message) {
        LastMessage = message.Text;
        return engine::MessageAnswer::Ok;
    });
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
    bounds.insert(bounds.end(), {{{"BM_PlainFiveSearches"}, {"BM_MemchrFloor"}, 0.0},
                                 {{"BM_SelectPath"}, {"BM_ReadAndCopyFloor"}, 1.2},
                                 {{"BM_ExecutePath"}, {"BM_ReadTwiceFloor"}, 1.2},
                                 {{"BM_ExecutePath"}, {"BM_PlainExecuteWork"}, 0.0}});
    return RunWithRatios(argc, argv, std::move(bounds));
}
