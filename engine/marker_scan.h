// Finds 8-byte markers in the save image. The rule is the plain one: for each
// marker, the lowest position p < size - 8 whose eight bytes are the marker,
// every position tried. The scan tests many positions at a time on all eight
// bytes of each marker; the plain loop stays as its reference.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

struct MarkerWords {
    std::uint32_t FirstWord;
    std::uint32_t SecondWord;
};

inline constexpr std::size_t MarkerByteCount = 8;
using MarkerPattern = std::array<std::uint8_t, MarkerByteCount>;

// The marker's eight bytes in file order.
constexpr MarkerPattern BytesOf(MarkerWords marker) {
    MarkerPattern bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(marker.FirstWord >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(marker.SecondWord >> (8 * i));
    }
    return bytes;
}

inline constexpr std::int32_t NotFound = -1;

// positions[i] := the lowest position of markers[i], or NotFound.
void ScanForMarkers(const std::uint8_t* image, std::int32_t size,
                    std::span<const MarkerWords> markers, std::span<std::int32_t> positions);

// The plain byte-by-byte rule.
std::int32_t PlainMarkerPosition(const std::uint8_t* image, std::int32_t size, MarkerWords marker);

}  // namespace engine
