#include "marker_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define MARKER_SCAN_SSE2 1
#endif

namespace engine {
namespace {

constexpr std::int32_t MarkerBytes = 8;

using Pattern = std::array<std::uint8_t, MarkerBytes>;

Pattern BytesOf(MarkerWords marker) {
    Pattern bytes{};
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(marker.FirstWord >> (8 * i));
        bytes[static_cast<std::size_t>(4 + i)] =
            static_cast<std::uint8_t>(marker.SecondWord >> (8 * i));
    }
    return bytes;
}

// The markers still sought, and what the scan has found of them.
class Search {
public:
    Search(std::span<const MarkerWords> markers, std::span<std::int32_t> positions)
        : count_(markers.size()), positions_(positions) {
        assert(markers.size() <= MaxScanMarkers && positions.size() >= markers.size());
        for (std::size_t i = 0; i < count_; ++i) {
            patterns_[i] = BytesOf(markers[i]);
            positions_[i] = NotFound;
        }
        remaining_ = count_;
    }

    bool Done() const { return remaining_ == 0; }
    std::size_t Count() const { return count_; }
    const Pattern& PatternAt(std::size_t i) const { return patterns_[i]; }

    // Every marker not yet found that stands at p is found there.
    void Check(const std::uint8_t* image, std::int32_t p) {
        for (std::size_t i = 0; i < count_; ++i) {
            if (positions_[i] == NotFound &&
                std::memcmp(image + p, patterns_[i].data(), MarkerBytes) == 0) {
                positions_[i] = p;
                --remaining_;
            }
        }
    }

private:
    std::size_t count_;
    std::size_t remaining_ = 0;
    std::span<std::int32_t> positions_;
    std::array<Pattern, MaxScanMarkers> patterns_{};
};

// Checks positions from p to last one by one; returns where it stopped.
std::int32_t CheckEach(const std::uint8_t* image, std::int32_t p, std::int32_t last,
                       Search& search) {
    for (; p <= last && !search.Done(); ++p)
        search.Check(image, p);
    return p;
}

#ifdef MARKER_SCAN_SSE2

// Sixteen positions at a time: a position is a candidate when its first and
// third bytes are those of some marker; only candidates are compared whole.
std::int32_t SkipAhead(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                       Search& search) {
    constexpr std::int32_t Lanes = 16;
    constexpr std::int32_t SecondProbe = 2;
    __m128i first[MaxScanMarkers];
    __m128i third[MaxScanMarkers];
    std::array<std::uint16_t, MaxScanMarkers> pairs{};  // the two bytes, once each
    std::size_t probes = 0;
    for (std::size_t i = 0; i < search.Count(); ++i) {
        const Pattern& bytes = search.PatternAt(i);
        const auto pair = static_cast<std::uint16_t>(bytes[0] | bytes[SecondProbe] << 8);
        if (std::find(pairs.begin(), pairs.begin() + static_cast<long>(probes), pair) !=
            pairs.begin() + static_cast<long>(probes)) {
            continue;
        }
        pairs[probes] = pair;
        first[probes] = _mm_set1_epi8(static_cast<char>(bytes[0]));
        third[probes] = _mm_set1_epi8(static_cast<char>(bytes[SecondProbe]));
        ++probes;
    }
    std::int32_t p = 0;
    for (; p + Lanes + SecondProbe <= size && !search.Done(); p += Lanes) {
        const __m128i at0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + p));
        const __m128i at2 =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + p + SecondProbe));
        __m128i hits = _mm_setzero_si128();
        for (std::size_t i = 0; i < probes; ++i) {
            hits = _mm_or_si128(
                hits, _mm_and_si128(_mm_cmpeq_epi8(at0, first[i]), _mm_cmpeq_epi8(at2, third[i])));
        }
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
             mask &= mask - 1) {
            const std::int32_t q = p + std::countr_zero(mask);
            if (q > last) break;
            search.Check(image, q);
        }
    }
    return p;
}

#else

// One position at a time, but one pass for every marker.
std::int32_t SkipAhead(const std::uint8_t*, std::int32_t, std::int32_t, Search&) {
    return 0;
}

#endif

}  // namespace

void ScanForMarkers(const std::uint8_t* image, std::int32_t size,
                    std::span<const MarkerWords> markers, std::span<std::int32_t> positions) {
    Search search(markers, positions);
    const std::int32_t last = size - MarkerBytes - 1;  // the rule's last position tried
    if (last < 0) return;
    const std::int32_t next = SkipAhead(image, size, last, search);
    CheckEach(image, next, last, search);
}

std::int32_t PlainMarkerPosition(const std::uint8_t* image, std::int32_t size, MarkerWords marker) {
    const Pattern bytes = BytesOf(marker);
    for (std::int32_t p = 0; p < size - MarkerBytes; ++p) {
        if (std::memcmp(image + p, bytes.data(), MarkerBytes) == 0) return p;
    }
    return NotFound;
}

}  // namespace engine
