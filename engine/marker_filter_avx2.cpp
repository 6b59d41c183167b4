// Built with AVX2 enabled for this file alone; called only where the
// processor has it.
#include <immintrin.h>

#include "engine/marker_filter.h"

namespace engine::marker_filter {
namespace {

struct Avx2 {
    using Vector = __m256i;
    using Bits = __m256i;
    static constexpr std::int32_t Lanes = 32;
    static Vector Load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static Vector Splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Bits Eq(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Bits And(Bits a, Bits b) { return _mm256_and_si256(a, b); }
    static Bits Or(Bits a, Bits b) { return _mm256_or_si256(a, b); }
    static bool None(Bits bits) { return _mm256_testz_si256(bits, bits) != 0; }
    static std::uint64_t Mask(Bits bits) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(bits));
    }
};

}  // namespace

std::int32_t FilterAvx2(const std::uint8_t* image, std::int32_t size, std::int32_t last,
                        const ProbeSet& probes, CandidateVisitor visit, void* context) {
    return FilterCandidates<Avx2>(image, size, last, probes, visit, context);
}

}  // namespace engine::marker_filter
