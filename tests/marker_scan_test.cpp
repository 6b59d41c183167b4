// The one-pass scan gives exactly the plain rule's answers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/marker_filter.h"
#include "engine/marker_scan.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"

namespace {

using engine::MarkerWords;

std::vector<MarkerWords> TableMarkers() {
    std::vector<MarkerWords> markers;
    for (auto block : fixture::AllBlocks)
        markers.push_back(engine::WordsOf(block));
    return markers;
}

void ExpectScanMatchesPlainRule(const std::vector<std::uint8_t>& image,
                                const std::vector<MarkerWords>& markers) {
    const auto size = static_cast<std::int32_t>(image.size());
    std::vector<std::int32_t> positions(markers.size(), 12345);
    engine::ScanForMarkers(image.data(), size, markers, positions);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        ASSERT_EQ(positions[i], engine::PlainMarkerPosition(image.data(), size, markers[i]))
            << "marker " << i << " in an image of " << size << " bytes";
    }
}

// Bytes drawn from the markers' own, so that near-misses abound.
std::vector<std::uint8_t> MarkerLikeImage(std::mt19937& random, std::size_t size) {
    static const std::uint8_t alphabet[] = {0x00, 0x00, 0x00, 0x02, 0x48, 0xD2,
                                            0x33, 0x35, 0x37, 0x08, 0x01};
    std::vector<std::uint8_t> image(size);
    for (auto& byte : image)
        byte = alphabet[random() % sizeof alphabet];
    return image;
}

void PutMarkers(std::mt19937& random, std::vector<std::uint8_t>& image, int count) {
    for (int i = 0; i < count && image.size() >= 8; ++i) {
        const auto block = fixture::AllBlocks[random() % engine::BlockCount];
        const auto bytes = fixture::MarkerBytes(block);
        const std::size_t at = random() % (image.size() - 7);
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(at));
    }
}

TEST(MarkerScan, MatchesThePlainRuleOnEveryImageSizeAroundTheEnd) {
    const auto markers = TableMarkers();
    for (std::size_t size = 0; size <= 80; ++size) {
        for (std::size_t at = 0; at + 8 <= size; ++at) {
            for (auto block : fixture::AllBlocks) {
                std::vector<std::uint8_t> image(size, 0x00);
                const auto bytes = fixture::MarkerBytes(block);
                std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(at));
                ExpectScanMatchesPlainRule(image, markers);
            }
        }
    }
}

TEST(MarkerScan, MatchesThePlainRuleOnRandomImages) {
    std::mt19937 random(20261220);
    const auto markers = TableMarkers();
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> image = MarkerLikeImage(random, random() % 600);
        PutMarkers(random, image, static_cast<int>(random() % 6));
        ExpectScanMatchesPlainRule(image, markers);
        ExpectScanMatchesPlainRule(image, {markers[random() % markers.size()]});
    }
}

TEST(MarkerScan, MatchesThePlainRuleOnFullSaveLikeImages) {
    std::mt19937 random(7);
    const auto markers = TableMarkers();
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        std::vector<std::uint8_t> image =
            fixture::SaveFixture(engine::SaveImageCapacity, fixture::Filler::SaveLike, seed)
                .Bytes();
        PutMarkers(random, image, static_cast<int>(seed) - 1);
        ExpectScanMatchesPlainRule(image, markers);
    }
    // All five at the very end: the scan's worst case.
    fixture::SaveFixture file(engine::SaveImageCapacity, fixture::Filler::SaveLike, 9);
    for (std::size_t i = 0; i < engine::BlockCount; ++i) {
        file.PutMarker(fixture::AllBlocks[i], engine::SaveImageCapacity - 9 - 8 * (4 - i));
    }
    ExpectScanMatchesPlainRule(file.Bytes(), markers);
}

TEST(MarkerScan, ArbitraryMarkersToo) {
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> image(random() % 300);
        for (auto& byte : image)
            byte = static_cast<std::uint8_t>(random() % 3);
        std::vector<MarkerWords> markers;
        for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i) {
            markers.push_back({static_cast<std::uint32_t>(random() % 3),
                               static_cast<std::uint32_t>(random() % 3) << 8});
        }
        ExpectScanMatchesPlainRule(image, markers);
    }
}

}  // namespace

namespace {

struct Collected {
    std::vector<std::int32_t> positions;
};

bool Collect(void* context, std::int32_t position) {
    static_cast<Collected*>(context)->positions.push_back(position);
    return false;
}

// Each instruction set's filter names exactly the positions whose first and
// third bytes make a probe pair, up to where it stops.
TEST(MarkerFilter, EveryInstructionSetFindsExactlyTheCandidates) {
    using engine::marker_filter::ProbeSet;
    ProbeSet probes;
    const std::uint8_t pairs[3][2] = {{0x02, 0x02}, {0xD2, 0x00}, {0x48, 0x00}};
    for (std::size_t m = 0; m < 3; ++m) {
        probes.first[m] = pairs[m][0];
        probes.third[m] = pairs[m][1];
    }
    std::vector<decltype(&engine::marker_filter::FilterSse2)> filters = {
        &engine::marker_filter::FilterSse2};
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) filters.push_back(&engine::marker_filter::FilterAvx2);
#endif

    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::uint8_t> image = MarkerLikeImage(random, random() % 700);
        const auto size = static_cast<std::int32_t>(image.size());
        const std::int32_t last = size - 9;
        for (auto filter : filters) {
            Collected seen;
            const std::int32_t stop = filter(image.data(), size, last, probes, Collect, &seen);
            std::vector<std::int32_t> expected;
            for (std::int32_t q = 0; q < std::min(stop, last + 1); ++q) {
                for (const auto& pair : pairs) {
                    if (image[static_cast<std::size_t>(q)] == pair[0] &&
                        image[static_cast<std::size_t>(q) + 2] == pair[1]) {
                        expected.push_back(q);
                        break;
                    }
                }
            }
            ASSERT_EQ(seen.positions, expected) << "image of " << size << " bytes";
            ASSERT_GE(stop, std::max(0, size - 66)) << "the filter stops too early";
        }
    }
}

}  // namespace
