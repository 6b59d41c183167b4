#include "engine/marker_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

#include "engine/marker_filter.h"

#if defined(MARKER_SCAN_AVX2) && defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace engine {
namespace {

using marker_filter::BlockMarkers;
using marker_filter::Filters;
using marker_filter::Reach;

bool StandsAt(const std::uint8_t* image, std::int32_t p, const MarkerPattern& pattern) {
    return std::memcmp(image + p, pattern.data(), MarkerByteCount) == 0;
}

// The markers still sought, and what the scan has found of them. Only the
// block markers are sought together.
class Search {
public:
    Search(std::span<const MarkerWords> markers, std::span<std::int32_t> positions)
        : count_(markers.size()), positions_(positions) {
        assert(markers.size() <= BlockMarkers.size() && positions.size() >= markers.size());
        for (std::size_t i = 0; i < count_; ++i) {
            patterns_[i] = BytesOf(markers[i]);
            positions_[i] = NotFound;
            sought_ |= 1u << i;
        }
    }

    bool Done() const { return sought_ == 0; }
    // Bit i set: markers[i] not yet found.
    std::uint32_t Sought() const { return sought_; }
    const MarkerPattern& Pattern(std::size_t i) const { return patterns_[i]; }

    // Every marker not yet found that stands at p is found there.
    void Check(const std::uint8_t* image, std::int32_t p) {
        for (std::size_t i = 0; i < count_; ++i) {
            if ((sought_ >> i & 1u) != 0 && StandsAt(image, p, patterns_[i])) {
                positions_[i] = p;
                sought_ &= ~(1u << i);
            }
        }
    }

    // Checks the filter's hits in increasing order; returns where to go on.
    std::int32_t Take(const std::uint8_t* image, const Reach& reach) {
        if (reach.hits == 0) return reach.at;
        for (std::uint64_t hits = reach.hits; hits != 0 && !Done(); hits &= hits - 1) {
            Check(image, reach.at + std::countr_zero(hits));
        }
        return reach.at + 64 - std::countl_zero(reach.hits);
    }

    // The positions from p to the rule's last, one by one.
    void CheckEach(const std::uint8_t* image, std::int32_t p, std::int32_t size) {
        for (; p < size - static_cast<std::int32_t>(MarkerByteCount) && !Done(); ++p)
            Check(image, p);
    }

private:
    std::size_t count_;
    std::uint32_t sought_ = 0;
    std::span<std::int32_t> positions_;
    std::array<MarkerPattern, BlockMarkers.size()> patterns_{};
};

// A filter from the image's start until every marker is found, then the
// positions it could not test one by one. A filter stops at its first hits,
// each a marker found, so it starts again at most once for each marker.
template <class Next>
void Run(Search& search, const std::uint8_t* image, std::int32_t size, Next next) {
    std::int32_t p = 0;
    while (!search.Done()) {
        const Reach reach = next(p, search.Sought());
        p = search.Take(image, reach);
        if (reach.hits == 0) break;
    }
    search.CheckEach(image, p, size);
}

bool IsBlockSet(std::span<const MarkerWords> markers) {
    return std::equal(
        markers.begin(), markers.end(), BlockMarkers.begin(), BlockMarkers.end(),
        [](MarkerWords words, const MarkerPattern& pattern) { return BytesOf(words) == pattern; });
}

#if defined(MARKER_SCAN_AVX2)
bool ProcessorHasAvx2() {
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid(info, 0);
    if (info[0] < 7) return false;
    __cpuid(info, 1);
    constexpr int OsSavesVectors = 1 << 27, HasAvx = 1 << 28;
    if ((info[2] & OsSavesVectors) == 0 || (info[2] & HasAvx) == 0) return false;
    if ((_xgetbv(0) & 0x6) != 0x6) return false;  // the system keeps the 256-bit registers
    __cpuidex(info, 7, 0);
    return (info[1] & (1 << 5)) != 0;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#endif
}
#endif

const Filters& Fastest() {
    static const Filters& fastest = *marker_filter::AvailableFilters().back();
    return fastest;
}

}  // namespace

namespace marker_filter {

std::span<const Filters* const> AvailableFilters() {
    static const auto available = [] {
        std::array<const Filters*, 3> filters{&PlainFilters};
        std::size_t count = 1;
#if defined(MARKER_FILTER_SSE2)
        filters[count++] = &Sse2Filters;
#endif
#if defined(MARKER_SCAN_AVX2)
        if (ProcessorHasAvx2()) filters[count++] = &Avx2Filters;
#endif
        return std::pair{filters, count};
    }();
    return {available.first.data(), available.second};
}

void ScanWith(const Filters& filters, const std::uint8_t* image, std::int32_t size,
              std::span<const MarkerWords> markers, std::span<std::int32_t> positions) {
    if (filters.blockMarkers != nullptr && IsBlockSet(markers)) {
        Search search(markers, positions);
        Run(search, image, size, [&](std::int32_t from, std::uint32_t sought) {
            return filters.blockMarkers(image, size, from, sought);
        });
        return;
    }
    for (std::size_t i = 0; i < markers.size(); ++i) {
        Search search(markers.subspan(i, 1), positions.subspan(i, 1));
        Run(search, image, size, [&](std::int32_t from, std::uint32_t) {
            return filters.marker(image, size, from, search.Pattern(0).data());
        });
    }
}

}  // namespace marker_filter

void ScanForMarkers(const std::uint8_t* image, std::int32_t size,
                    std::span<const MarkerWords> markers, std::span<std::int32_t> positions) {
    marker_filter::ScanWith(Fastest(), image, size, markers, positions);
}

std::int32_t PlainMarkerPosition(const std::uint8_t* image, std::int32_t size, MarkerWords marker) {
    const MarkerPattern bytes = BytesOf(marker);
    for (std::int32_t p = 0; p < size - static_cast<std::int32_t>(MarkerByteCount); ++p) {
        if (StandsAt(image, p, bytes)) return p;
    }
    return NotFound;
}

}  // namespace engine
