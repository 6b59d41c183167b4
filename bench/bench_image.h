// The images the benchmarks use: 262,144 bytes, with no 0xFF anywhere, so
// that one memchr for it reads the whole image. The save-like one is mostly
// zeros and small numbers, as in a real save; the others are runs of small
// 16-bit values and near-markers that a weak filter would take for markers.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/save_engine.h"
#include "fixture/save_fixture.h"

inline constexpr std::uint8_t AbsentByte = 0xFF;

inline fixture::SaveFixture SaveLikeImage() {
    fixture::SaveFixture file(engine::SaveImageCapacity, fixture::Filler::SaveLike, 42);
    for (auto& byte : file.Bytes()) {
        if (byte == AbsentByte) byte = 0xFE;
    }
    return file;
}

// Every marker at the very end, blocks running past it: the search's worst case.
inline std::vector<std::uint8_t> MarkersAtTheEndImage() {
    fixture::SaveFixture file = SaveLikeImage();
    for (std::size_t i = 0; i < engine::BlockCount; ++i) {
        file.PutMarker(engine::AllBlocks[i], engine::SaveImageCapacity - 9 - 8 * (4 - i));
    }
    return file.Bytes();
}

// What fills the image before the markers.
struct SearchFiller {
    std::string name;
    std::vector<std::uint8_t> run;  // repeated; empty: uniform random bytes but 0xFF
};

inline const std::vector<SearchFiller>& SearchFillers() {
    static const std::vector<SearchFiller> fillers = {
        {"save_like", {}},  // stands for SaveLikeImage
        {"zeros", {0x00}},
        {"48_00", {0x48, 0x00}},
        {"near_markers", {0x48, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x01}},
        {"48_00_00_00", {0x48, 0x00, 0x00, 0x00}},
        {"02_00_02_00", {0x02, 0x00, 0x02, 0x00}},
        {"random", {}},
    };
    return fillers;
}

// Where LocatableImage puts each marker, in block order: all near the end.
inline constexpr std::size_t LocatableMarkerAt[engine::BlockCount] = {
    engine::SaveImageCapacity - 360, engine::SaveImageCapacity - 1100,
    engine::SaveImageCapacity - 350, engine::SaveImageCapacity - 280,
    engine::SaveImageCapacity - 210};

// The filler with all five blocks inside the image, near its end.
inline fixture::SaveFixture LocatableImage(const SearchFiller& filler) {
    fixture::SaveFixture file = SaveLikeImage();
    if (filler.name == "random") {
        std::mt19937 random(7);
        for (auto& byte : file.Bytes())
            byte = static_cast<std::uint8_t>(random() % AbsentByte);
    } else if (!filler.run.empty()) {
        for (std::size_t i = 0; i < file.Bytes().size(); ++i)
            file.Bytes()[i] = filler.run[i % filler.run.size()];
    }
    for (auto block : {engine::ParameterBlock::CardTable, engine::ParameterBlock::StatusBlock,
                       engine::ParameterBlock::LevelTable, engine::ParameterBlock::ExperienceTable,
                       engine::ParameterBlock::NpTable}) {
        file.PutBlock(block, LocatableMarkerAt[engine::Index(block)]);
    }
    return file;
}

// The save-like image with all five blocks inside it, for Select and Execute.
inline fixture::SaveFixture LocatableSaveFile() {
    return LocatableImage(SearchFillers().front());
}
