// A fuzz input: an edit request in its first bytes, then the save file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/save_engine.h"
#include "fixture/save_format.h"

namespace fuzz_input {

inline constexpr std::size_t HeaderBytes = 14;

inline engine::EditRequest RequestFrom(const std::uint8_t* header) {
    auto word = [header](std::size_t at) {
        return static_cast<engine::Word16>(header[at] | header[at + 1] << 8);
    };
    engine::EditRequest request;
    request.GoldTicked = header[0] & 0x01;
    request.HpTicked = header[0] & 0x02;
    request.CardsTicked = header[0] & 0x04;
    request.LevelTicked = header[0] & 0x08;
    request.ExperienceTicked = header[0] & 0x10;
    request.TotalNpTicked = header[0] & 0x20;
    request.General = header[1] % (fixture::format::Generals + 1);
    request.Gold = word(2);
    request.Hp = word(4);
    request.Cards = word(6);
    request.Level = word(8);
    request.Experience = word(10);
    request.TotalNp = word(12);
    return request;
}

inline std::vector<std::uint8_t> Input(std::uint8_t ticks, std::uint8_t general,
                                       const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> input = {ticks, general, 0xFF, 0xFF, 0xE7, 0x03, 0x32,
                                       0x00,  0x63,    0x00, 0xFF, 0xFF, 0x39, 0x30};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

}  // namespace fuzz_input
