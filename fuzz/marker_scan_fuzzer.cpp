// The marker scan on any image, with every instruction set's filters, against
// the plain rule: the five block markers together, one of them alone, and a
// set that takes one marker from the image itself, so that it is found.
// Aborts on the first difference.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/marker_filter.h"
#include "engine/marker_scan.h"
#include "engine/save_engine.h"

namespace {

void ExpectPlainRule(const std::vector<std::uint8_t>& image,
                     const std::vector<engine::MarkerWords>& markers) {
    const auto size = static_cast<std::int32_t>(image.size());
    std::vector<std::int32_t> expected;
    for (const engine::MarkerWords& marker : markers)
        expected.push_back(engine::PlainMarkerPosition(image.data(), size, marker));
    std::vector<std::int32_t> positions(markers.size());
    engine::ScanForMarkers(image.data(), size, markers, positions);
    if (positions != expected) {
        std::fprintf(stderr, "the scan differs from the plain rule\n");
        std::abort();
    }
    for (const engine::marker_filter::Filters* filters :
         engine::marker_filter::AvailableFilters()) {
        engine::marker_filter::ScanWith(*filters, image.data(), size, markers, positions);
        if (positions != expected) {
            std::fprintf(stderr, "the scan with %s differs from the plain rule\n", filters->name);
            std::abort();
        }
    }
}

// The two little-endian words at `at`.
engine::MarkerWords WordsAt(const std::uint8_t* at) {
    std::uint32_t words[2] = {};
    for (std::size_t i = 0; i < engine::MarkerByteCount; ++i)
        words[i / 4] |= static_cast<std::uint32_t>(at[i]) << (8 * (i % 4));
    return {words[0], words[1]};
}

}  // namespace

// Three bytes choose the markers; the rest is the image.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Header = 3;
    if (size < Header) return 0;
    const std::size_t length =
        std::min(size - Header, static_cast<std::size_t>(engine::SaveImageCapacity));
    // A buffer of the image's own length, so that any read past it is caught.
    const std::vector<std::uint8_t> image(data + Header, data + Header + length);

    std::vector<engine::MarkerWords> blocks;
    for (const engine::Marker& marker : engine::Markers)
        blocks.push_back(marker.Words);
    ExpectPlainRule(image, blocks);
    ExpectPlainRule(image, {blocks[data[0] % blocks.size()]});
    if (image.size() >= engine::MarkerByteCount) {
        const std::size_t at =
            (std::size_t{data[1]} << 8 | data[2]) % (image.size() - engine::MarkerByteCount + 1);
        std::vector<engine::MarkerWords> mixed = blocks;
        mixed[data[0] % mixed.size()] = WordsAt(image.data() + at);
        ExpectPlainRule(image, mixed);
    }
    return 0;
}
