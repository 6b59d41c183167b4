#include "engine/marker_filter.h"

#if defined(MARKER_FILTER_SSE2)
#include <emmintrin.h>

namespace engine::marker_filter {
namespace {

struct Sse2 {
    using Vector = __m128i;
    static constexpr std::int32_t Lanes = 16;
    static Vector Load(const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Vector Splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static std::uint64_t ZeroLanes(Vector d) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())));
    }
};

}  // namespace

extern const Filters Sse2Filters = FiltersOf<Sse2, false>("SSE2");

}  // namespace engine::marker_filter

#endif
