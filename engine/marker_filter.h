// The filters of the marker scan. Each tests positions on all eight bytes of
// every marker it seeks, the vector ones many positions at a time, so that
// only positions where a sought marker stands come out, whatever the image
// holds, and the work per position is fixed. A position's difference from a
// marker is the OR over its eight bytes of (image byte ^ marker byte): zero
// exactly where the marker stands. Each instruction set supplies its lane
// operations and instantiates the filters in a file of its own; the code
// there calls nothing from outside its file, so that no instruction the
// processor may lack leaks out of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "engine/marker_scan.h"
#include "engine/save_engine.h"

namespace engine::marker_filter {

// The five block markers in table order, which LocateBlocks seeks together.
inline constexpr std::array<MarkerPattern, BlockCount> BlockMarkers = [] {
    std::array<MarkerPattern, BlockCount> patterns{};
    for (std::size_t i = 0; i < BlockCount; ++i) {
        patterns[i] = BytesOf(Markers[i].Words);
    }
    return patterns;
}();

// How far a filter got from where it started: no sought marker stands before
// `at`; a sought one stands at at + j for each bit j of `hits`. With no hits
// the filter could test no further, and the positions from `at` on are the
// caller's to try one by one.
struct Reach {
    std::int32_t at;
    std::uint64_t hits;
};

// One instruction set's filters.
struct Filters {
    const char* name;
    std::int32_t lanes;  // positions tested at a time
    // The block markers whose bit is set in `sought` (bit i: BlockMarkers[i]).
    Reach (*blockMarkers)(const std::uint8_t* image, std::int32_t size, std::int32_t from,
                          std::uint32_t sought);
    // Any one marker, its eight bytes at `marker`.
    Reach (*marker)(const std::uint8_t* image, std::int32_t size, std::int32_t from,
                    const std::uint8_t* marker);
};

extern const Filters PlainFilters;
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define MARKER_FILTER_SSE2
extern const Filters Sse2Filters;
#endif
#if defined(MARKER_SCAN_AVX2)
extern const Filters Avx2Filters;
#endif

// Every instruction set this build has and this processor runs, the fastest last.
std::span<const Filters* const> AvailableFilters();

// ScanForMarkers with the given filters: the block markers in one pass where
// the filters have it, any other set one marker at a time.
void ScanWith(const Filters& filters, const std::uint8_t* image, std::int32_t size,
              std::span<const MarkerWords> markers, std::span<std::int32_t> positions);

// ---- The filters, over an instruction set's lane operations ---------------
//
// Ops: Vector, Lanes (positions per vector), Load, Splat, Xor, Or and
// ZeroLanes (bit j set where lane j is zero). For the block markers also And,
// Table (sixteen bytes into each table lane) and Lookup (the table entry named
// by the low nibble of each index byte, zero where its top bit is set).

template <std::size_t Count, class Step>
inline void Unrolled(Step&& step) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (step(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<Count>{});
}

// A vector of lanes reaches MarkerByteCount - 1 bytes past its last position,
// and that last position must not pass size - MarkerByteCount - 1, the rule's last.
template <class Ops>
inline bool Fits(std::int32_t p, std::int32_t size) {
    return p <= size - Ops::Lanes - static_cast<std::int32_t>(MarkerByteCount);
}

template <class Ops>
Reach NextOf(const std::uint8_t* image, std::int32_t size, std::int32_t from,
             const std::uint8_t* marker) {
    using Vector = typename Ops::Vector;
    Vector bytes[MarkerByteCount];
    Unrolled<MarkerByteCount>([&](auto k) {
        constexpr std::size_t K = decltype(k)::value;
        bytes[K] = Ops::Splat(marker[K]);
    });
    std::int32_t p = from;
    for (; Fits<Ops>(p, size); p += Ops::Lanes) {
        Vector d = Ops::Xor(Ops::Load(image + p), bytes[0]);
        Unrolled<MarkerByteCount - 1>([&](auto k) {
            constexpr std::int32_t K = decltype(k)::value + 1;
            d = Ops::Or(d, Ops::Xor(Ops::Load(image + p + K), bytes[K]));
        });
        const std::uint64_t hits = Ops::ZeroLanes(d);
        if (hits != 0) return {p, hits};
    }
    return {p, 0};
}

// How a set of markers known when the program is built is told apart. A byte
// that every marker has at an offset is tested against that byte. At one
// offset, the selector, the low nibble differs from marker to marker, so it
// names the one marker that may stand at a position; every other byte there
// is tested against what that marker has, looked up by the selector. Where
// the selector names no marker sought, its own entry differs from it.
template <const auto& Set>
struct Shape {
    static constexpr std::size_t Count = std::tuple_size_v<std::remove_cvref_t<decltype(Set)>>;

    static constexpr bool SharedByAll(std::size_t k) {
        for (std::size_t i = 0; i < Count; ++i) {
            if (Set[i][k] != Set[0][k]) return false;
        }
        return true;
    }
    static constexpr std::uint8_t Nibble(std::uint8_t byte) {
        return static_cast<std::uint8_t>(byte & 0x0F);
    }
    static constexpr bool Selects(std::size_t k) {
        for (std::size_t i = 0; i < Count; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (Nibble(Set[i][k]) == Nibble(Set[j][k])) return false;
            }
        }
        return true;
    }
    static constexpr std::size_t Selector = [] {
        std::size_t k = 0;
        while (k < MarkerByteCount && !Selects(k))
            ++k;
        return k;
    }();
    static_assert(Selector < MarkerByteCount, "no low nibble tells these markers apart");
    // A lookup gives zero for an index with its top bit set, so the selector
    // needs masking only when a marker has that bit there.
    static constexpr bool MaskIndex = [] {
        for (std::size_t i = 0; i < Count; ++i) {
            if ((Set[i][Selector] & 0x80) != 0) return true;
        }
        return false;
    }();
    static constexpr std::uint8_t NoMarker(std::size_t entry) {
        return static_cast<std::uint8_t>(entry ^ 1);
    }

    struct Table {
        std::uint8_t bytes[16];
    };
    // What the marker named by each selector value has at offset K.
    template <std::size_t K>
    static constexpr Table TableAt = [] {
        Table table{};
        for (std::size_t e = 0; K == Selector && e < 16; ++e)
            table.bytes[e] = NoMarker(e);
        for (std::size_t i = 0; i < Count; ++i)
            table.bytes[Nibble(Set[i][Selector])] = Set[i][K];
        return table;
    }();
};

template <class Ops, const auto& Set>
Reach NextOfSet(const std::uint8_t* image, std::int32_t size, std::int32_t from,
                std::uint32_t sought) {
    using Vector = typename Ops::Vector;
    using S = Shape<Set>;
    Vector tables[MarkerByteCount];
    Unrolled<MarkerByteCount>([&](auto k) {
        constexpr std::size_t K = decltype(k)::value;
        if constexpr (K == S::Selector) {
            auto table = S::template TableAt<K>;
            Unrolled<S::Count>([&](auto i) {
                constexpr std::size_t Entry = S::Nibble(Set[decltype(i)::value][K]);
                constexpr std::uint8_t None = S::NoMarker(Entry);
                if ((sought >> decltype(i)::value & 1u) == 0) table.bytes[Entry] = None;
            });
            tables[K] = Ops::Table(table.bytes);
        } else if constexpr (!S::SharedByAll(K)) {
            tables[K] = Ops::Table(S::template TableAt<K>.bytes);
        }
    });
    std::int32_t p = from;
    for (; Fits<Ops>(p, size); p += Ops::Lanes) {
        const Vector selector = Ops::Load(image + p + S::Selector);
        Vector index = selector;
        if constexpr (S::MaskIndex) index = Ops::And(selector, Ops::Splat(0x0F));
        Vector d = Ops::Xor(selector, Ops::Lookup(tables[S::Selector], index));
        Unrolled<MarkerByteCount>([&](auto k) {
            constexpr std::size_t K = decltype(k)::value;
            constexpr std::uint8_t Shared = Set[0][K];
            if constexpr (K != S::Selector) {
                const Vector bytes = Ops::Load(image + p + K);
                if constexpr (!S::SharedByAll(K)) {
                    d = Ops::Or(d, Ops::Xor(bytes, Ops::Lookup(tables[K], index)));
                } else if constexpr (Shared != 0) {
                    d = Ops::Or(d, Ops::Xor(bytes, Ops::Splat(Shared)));
                } else {
                    d = Ops::Or(d, bytes);
                }
            }
        });
        const std::uint64_t hits = Ops::ZeroLanes(d);
        if (hits != 0) return {p, hits};
    }
    return {p, 0};
}

// The instruction set's filters; one with no table lookup seeks the block
// markers one at a time.
template <class Ops, bool WithLookup>
inline constexpr Filters FiltersOf(const char* name) {
    if constexpr (WithLookup) {
        return {name, Ops::Lanes, &NextOfSet<Ops, BlockMarkers>, &NextOf<Ops>};
    } else {
        return {name, Ops::Lanes, nullptr, &NextOf<Ops>};
    }
}

}  // namespace engine::marker_filter
