#include "engine/marker_filter.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>

namespace engine::marker_filter {
namespace {

struct Sse2 {
    using Vector = __m128i;
    using Bits = __m128i;
    static constexpr std::int32_t Lanes = 16;
    static Vector Load(const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Vector Splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Bits Eq(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Bits And(Bits a, Bits b) { return _mm_and_si128(a, b); }
    static Bits Or(Bits a, Bits b) { return _mm_or_si128(a, b); }
    static bool None(Bits bits) { return _mm_movemask_epi8(bits) == 0; }
    static std::uint64_t Mask(Bits bits) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(bits));
    }
};

}  // namespace

std::int32_t FilterSse2(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                        const ProbeSet& probes, CandidateVisitor visit, void* context) {
    return FilterCandidates<Sse2>(image, size, last, probes, visit, context);
}

}  // namespace engine::marker_filter

#endif
