// The save-like image the benchmarks use: 262,144 bytes, mostly zeros and
// small numbers, no 0xFF anywhere, and every marker within its last 1,100 bytes.
#pragma once

#include <cstdint>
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
        file.PutMarker(fixture::AllBlocks[i], engine::SaveImageCapacity - 9 - 8 * (4 - i));
    }
    return file.Bytes();
}

// The same kind of image with all five blocks inside it, for Select and Execute.
inline fixture::SaveFixture LocatableSaveFile() {
    constexpr std::size_t Size = engine::SaveImageCapacity;
    fixture::SaveFixture file = SaveLikeImage();
    using engine::ParameterBlock;
    file.PutBlock(ParameterBlock::CardTable, Size - 1100)
        .PutBlock(ParameterBlock::StatusBlock, Size - 360)
        .PutBlock(ParameterBlock::LevelTable, Size - 350)
        .PutBlock(ParameterBlock::ExperienceTable, Size - 280)
        .PutBlock(ParameterBlock::NpTable, Size - 210);
    return file;
}
