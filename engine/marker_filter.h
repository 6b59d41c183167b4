// The vector part of the marker scan: many positions at a time, a position
// is a candidate when its first and third bytes are those of some marker.
// Only candidates are then compared whole. Each instruction set instantiates
// FilterCandidates with its own operations, in its own file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/marker_scan.h"

namespace engine::marker_filter {

inline constexpr std::int32_t ThirdByte = 2;

// The distinct pairs of bytes that stand first and third in some marker. The
// count is fixed so that the filter keeps everything in registers; unused
// places repeat a pair, and a search with more pairs goes without the filter.
inline constexpr std::size_t ProbePairs = 3;
struct ProbeSet {
    std::uint8_t first[ProbePairs] = {};
    std::uint8_t third[ProbePairs] = {};
};

#if defined(__clang__)
#define MARKER_FILTER_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define MARKER_FILTER_UNROLL _Pragma("GCC unroll 8")
#else
#define MARKER_FILTER_UNROLL
#endif

// Told each candidate in increasing order; true when nothing more is sought.
using CandidateVisitor = bool (*)(void* context, std::int32_t position);

// Each returns the first position not yet looked at, or last + 1 when done.
std::int32_t FilterSse2(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                        const ProbeSet& probes, CandidateVisitor visit, void* context);
std::int32_t FilterAvx2(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                        const ProbeSet& probes, CandidateVisitor visit, void* context);

template <class Ops>
std::int32_t FilterCandidates(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                              const ProbeSet& probes, CandidateVisitor visit, void* context) {
    typename Ops::Vector firstBytes[ProbePairs];
    typename Ops::Vector thirdBytes[ProbePairs];
    MARKER_FILTER_UNROLL
    for (std::size_t m = 0; m < ProbePairs; ++m) {
        firstBytes[m] = Ops::Splat(probes.first[m]);
        thirdBytes[m] = Ops::Splat(probes.third[m]);
    }
    std::int32_t p = 0;
    for (; p + Ops::Lanes + ThirdByte <= size; p += Ops::Lanes) {
        const typename Ops::Vector at0 = Ops::Load(image + p);
        const typename Ops::Vector at2 = Ops::Load(image + p + ThirdByte);
        typename Ops::Bits hits =
            Ops::And(Ops::Eq(at0, firstBytes[0]), Ops::Eq(at2, thirdBytes[0]));
        MARKER_FILTER_UNROLL
        for (std::size_t m = 1; m < ProbePairs; ++m) {
            hits =
                Ops::Or(hits, Ops::And(Ops::Eq(at0, firstBytes[m]), Ops::Eq(at2, thirdBytes[m])));
        }
        if (Ops::None(hits)) continue;
        for (std::uint64_t mask = Ops::Mask(hits); mask != 0; mask &= mask - 1) {
            const std::int32_t q = p + std::countr_zero(mask);
            if (q > last || visit(context, q)) return last + 1;
        }
    }
    return p;
}

}  // namespace engine::marker_filter
