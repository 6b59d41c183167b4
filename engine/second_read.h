// The engine's one buffer for a whole file read beside the one in
// State.FileBytes: Select's second read, Execute's check and read-back. It
// lives as long as the program, so that neither allocates once it has grown
// to the save's length.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

std::vector<std::uint8_t>& SecondReadBuffer();

}  // namespace engine
