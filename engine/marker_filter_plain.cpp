// The filter for any processor: one position at a time, its eight bytes
// against the marker's as one 64-bit word.
#include <cstring>

#include "engine/marker_filter.h"

namespace engine::marker_filter {
namespace {

Reach NextOfPlain(const std::uint8_t* image, std::int32_t size, std::int32_t from,
                  const std::uint8_t* marker) {
    std::uint64_t wanted;
    std::memcpy(&wanted, marker, sizeof wanted);
    std::int32_t p = from;
    for (; p < size - static_cast<std::int32_t>(MarkerByteCount); ++p) {
        std::uint64_t bytes;
        std::memcpy(&bytes, image + p, sizeof bytes);
        if (bytes == wanted) return {p, 1};
    }
    return {p, 0};
}

}  // namespace

extern const Filters PlainFilters = {"plain", 1, nullptr, &NextOfPlain};

}  // namespace engine::marker_filter
