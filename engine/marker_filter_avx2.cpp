// Built with AVX2 enabled for this file alone; called only where the
// processor has it.
#include <immintrin.h>

#include "engine/marker_filter.h"

namespace engine::marker_filter {
namespace {

struct Avx2 {
    using Vector = __m256i;
    static constexpr std::int32_t Lanes = 32;
    static Vector Load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static Vector Splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector Table(const std::uint8_t* bytes) {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    }
    static Vector Lookup(Vector table, Vector index) { return _mm256_shuffle_epi8(table, index); }
    static std::uint64_t ZeroLanes(Vector d) {
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(d, _mm256_setzero_si256())));
    }
};

}  // namespace

extern const Filters Avx2Filters = FiltersOf<Avx2, true>("AVX2");

}  // namespace engine::marker_filter
