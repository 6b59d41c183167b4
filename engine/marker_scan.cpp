#include "engine/marker_scan.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/marker_filter.h"

namespace engine {
namespace {

constexpr auto MarkerBytes = static_cast<std::int32_t>(MarkerByteCount);
using Pattern = MarkerPattern;

// The markers still sought, and what the scan has found of them.
class Search {
public:
    Search(std::span<const MarkerWords> markers, std::span<std::int32_t> positions)
        : count_(markers.size()), remaining_(markers.size()), positions_(positions) {
        assert(markers.size() <= MaxScanMarkers && positions.size() >= markers.size());
        for (std::size_t i = 0; i < count_; ++i) {
            patterns_[i] = BytesOf(markers[i]);
            positions_[i] = NotFound;
        }
    }

    bool Done() const { return remaining_ == 0; }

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

    // Nothing when the markers need more probes than the filter holds.
    std::optional<marker_filter::ProbeSet> Probes() const {
        using marker_filter::ProbePairs;
        std::array<std::pair<std::uint8_t, std::uint8_t>, ProbePairs> pairs{};
        std::size_t pairCount = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            const std::pair pair{patterns_[i][0], patterns_[i][marker_filter::ThirdByte]};
            const auto known = pairs.begin() + static_cast<long>(pairCount);
            if (std::find(pairs.begin(), known, pair) != known) continue;
            if (pairCount == ProbePairs) return std::nullopt;
            pairs[pairCount++] = pair;
        }
        marker_filter::ProbeSet probes;
        for (std::size_t m = 0; m < ProbePairs; ++m) {
            const auto& pair = pairs[m < pairCount ? m : 0];
            probes.first[m] = pair.first;
            probes.third[m] = pair.second;
        }
        return probes;
    }

private:
    std::size_t count_;
    std::size_t remaining_;
    std::span<std::int32_t> positions_;
    std::array<Pattern, MaxScanMarkers> patterns_{};
};

struct VisitContext {
    Search* search;
    const std::uint8_t* image;
};

bool VisitCandidate(void* context, std::int32_t position) {
    auto* visit = static_cast<VisitContext*>(context);
    visit->search->Check(visit->image, position);
    return visit->search->Done();
}

// How far the vector filter takes the scan; the rest goes position by position.
std::int32_t Filter(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                    Search& search) {
    const std::optional<marker_filter::ProbeSet> wanted = search.Probes();
    if (!wanted) return 0;
    const marker_filter::ProbeSet& probes = *wanted;
    VisitContext context{&search, image};
#if defined(MARKER_SCAN_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        return marker_filter::FilterAvx2(image, size, last, probes, VisitCandidate, &context);
    }
#endif
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    return marker_filter::FilterSse2(image, size, last, probes, VisitCandidate, &context);
#else
    (void)size, (void)last, (void)probes, (void)context;
    return 0;
#endif
}

}  // namespace

MarkerPattern BytesOf(MarkerWords marker) {
    MarkerPattern bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(marker.FirstWord >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(marker.SecondWord >> (8 * i));
    }
    return bytes;
}

void ScanForMarkers(const std::uint8_t* image, std::int32_t size,
                    std::span<const MarkerWords> markers, std::span<std::int32_t> positions) {
    Search search(markers, positions);
    const std::int32_t last = size - MarkerBytes - 1;  // the rule's last position tried
    if (last < 0 || search.Done()) return;
    for (std::int32_t p = Filter(image, size, last, search); p <= last && !search.Done(); ++p) {
        search.Check(image, p);
    }
}

std::int32_t PlainMarkerPosition(const std::uint8_t* image, std::int32_t size, MarkerWords marker) {
    const Pattern bytes = BytesOf(marker);
    for (std::int32_t p = 0; p < size - MarkerBytes; ++p) {
        if (std::memcmp(image + p, bytes.data(), MarkerBytes) == 0) return p;
    }
    return NotFound;
}

}  // namespace engine
