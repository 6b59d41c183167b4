// The scan gives exactly the plain rule's answers, with every instruction
// set's filters, and each filter names exactly the positions where a sought
// marker stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/marker_filter.h"
#include "engine/marker_scan.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"

namespace {

using engine::MarkerPattern;
using engine::MarkerWords;
using engine::marker_filter::AvailableFilters;
using engine::marker_filter::Filters;
using engine::marker_filter::Reach;
using Image = std::vector<std::uint8_t>;

std::vector<MarkerWords> TableMarkers() {
    std::vector<MarkerWords> markers;
    for (auto block : engine::AllBlocks)
        markers.push_back(engine::WordsOf(block));
    return markers;
}

void ExpectScanMatchesPlainRule(const Image& image, const std::vector<MarkerWords>& markers) {
    const auto size = static_cast<std::int32_t>(image.size());
    std::vector<std::int32_t> expected;
    for (const MarkerWords& marker : markers)
        expected.push_back(engine::PlainMarkerPosition(image.data(), size, marker));

    std::vector<std::int32_t> positions(markers.size(), 12345);
    engine::ScanForMarkers(image.data(), size, markers, positions);
    ASSERT_EQ(positions, expected) << "image of " << size << " bytes";
    for (const Filters* filters : AvailableFilters()) {
        std::fill(positions.begin(), positions.end(), 12345);
        engine::marker_filter::ScanWith(*filters, image.data(), size, markers, positions);
        ASSERT_EQ(positions, expected) << filters->name << ", image of " << size << " bytes";
    }
}

Image Repeated(const Image& run, std::size_t size) {
    Image image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = run[i % run.size()];
    return image;
}

void Put(Image& image, engine::ParameterBlock block, std::size_t at) {
    const auto bytes = fixture::MarkerBytes(block);
    for (std::size_t i = 0; i < bytes.size() && at + i < image.size(); ++i)
        image[at + i] = bytes[i];
}

// Runs of small 16-bit values and near-markers, on which a filter that tests
// only some bytes names nearly every position; and runs of a marker itself,
// which stay hits after that marker is found.
struct FillerCase {
    const char* name;
    Image run;
};
const FillerCase Fillers[] = {
    {"zeros", {0x00}},
    {"48 00", {0x48, 0x00}},
    {"near-markers", {0x48, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x01}},
    {"48 00 00 00", {0x48, 0x00, 0x00, 0x00}},
    {"02 00 02 00", {0x02, 0x00, 0x02, 0x00}},
    {"D2 02 00 00", {0xD2, 0x02, 0x00, 0x00}},
    {"status markers", {0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"level markers", {0x48, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00}},
    {"high bytes", {0x82, 0x80, 0xB3, 0xC8}},
};

// Bytes drawn from the markers' own, so that near-misses abound.
Image MarkerLikeImage(std::mt19937& random, std::size_t size) {
    static const std::uint8_t alphabet[] = {0x00, 0x00, 0x00, 0x02, 0x48, 0xD2,
                                            0x33, 0x35, 0x37, 0x08, 0x01};
    Image image(size);
    for (auto& byte : image)
        byte = alphabet[random() % sizeof alphabet];
    return image;
}

Image RandomImage(std::mt19937& random, std::size_t size) {
    Image image(size);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random());
    return image;
}

void PutMarkers(std::mt19937& random, Image& image, int count) {
    for (int i = 0; i < count && image.size() >= 8; ++i) {
        Put(image, engine::AllBlocks[random() % engine::BlockCount], random() % (image.size() - 7));
    }
}

TEST(MarkerScan, MatchesThePlainRuleOnEveryImageSizeAroundTheEnd) {
    const auto markers = TableMarkers();
    for (std::size_t size = 0; size <= 80; ++size) {
        for (std::size_t at = 0; at + 8 <= size; ++at) {
            for (auto block : engine::AllBlocks) {
                Image image(size, 0x00);
                Put(image, block, at);
                ExpectScanMatchesPlainRule(image, markers);
            }
        }
    }
}

// Each filler over the whole image and the markers near its end, at every
// position of the last vectors and in either order.
TEST(MarkerScan, MatchesThePlainRuleOnEveryFiller) {
    const auto markers = TableMarkers();
    for (const FillerCase& filler : Fillers) {
        SCOPED_TRACE(filler.name);
        for (std::size_t size : {std::size_t{200}, std::size_t{1031}}) {
            const Image base = Repeated(filler.run, size);
            ExpectScanMatchesPlainRule(base, markers);
            for (std::size_t at = size - 90; at + 8 <= size; ++at) {
                for (auto block : engine::AllBlocks) {
                    Image image = base;
                    Put(image, block, at);
                    ExpectScanMatchesPlainRule(image, markers);
                }
                Image all = base;
                for (std::size_t i = 0; i < engine::BlockCount; ++i)
                    Put(all, engine::AllBlocks[i], at - 50 + 10 * ((at + i) % engine::BlockCount));
                ExpectScanMatchesPlainRule(all, markers);
            }
        }
        // Whole save images: the five blocks inside, near the end.
        Image image = Repeated(filler.run, engine::SaveImageCapacity);
        const std::size_t at[engine::BlockCount] = {
            engine::SaveImageCapacity - 360, engine::SaveImageCapacity - 1100,
            engine::SaveImageCapacity - 350, engine::SaveImageCapacity - 280,
            engine::SaveImageCapacity - 210};
        for (std::size_t i = 0; i < engine::BlockCount; ++i)
            Put(image, engine::AllBlocks[i], at[i]);
        ExpectScanMatchesPlainRule(image, markers);
    }
}

TEST(MarkerScan, MatchesThePlainRuleOnRandomImages) {
    std::mt19937 random(20261220);
    const auto markers = TableMarkers();
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = random() % 600;
        Image image = round % 2 == 0 ? MarkerLikeImage(random, size) : RandomImage(random, size);
        PutMarkers(random, image, static_cast<int>(random() % 6));
        ExpectScanMatchesPlainRule(image, markers);
        ExpectScanMatchesPlainRule(image, {markers[random() % markers.size()]});
    }
}

TEST(MarkerScan, MatchesThePlainRuleOnFullSaveLikeImages) {
    std::mt19937 random(7);
    const auto markers = TableMarkers();
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Image image =
            fixture::SaveFixture(engine::SaveImageCapacity, fixture::Filler::SaveLike, seed)
                .Bytes();
        PutMarkers(random, image, static_cast<int>(seed) - 1);
        ExpectScanMatchesPlainRule(image, markers);
    }
    Image image = RandomImage(random, engine::SaveImageCapacity);
    PutMarkers(random, image, 5);
    ExpectScanMatchesPlainRule(image, markers);
    // All five at the very end.
    fixture::SaveFixture file(engine::SaveImageCapacity, fixture::Filler::SaveLike, 9);
    for (std::size_t i = 0; i < engine::BlockCount; ++i) {
        file.PutMarker(engine::AllBlocks[i], engine::SaveImageCapacity - 9 - 8 * (4 - i));
    }
    ExpectScanMatchesPlainRule(file.Bytes(), markers);
}

// Sets other than the five in table order go one marker at a time.
TEST(MarkerScan, ArbitraryMarkersToo) {
    std::mt19937 random(99);
    const auto table = TableMarkers();
    for (int round = 0; round < 500; ++round) {
        Image image(random() % 300);
        for (auto& byte : image)
            byte = static_cast<std::uint8_t>(random() % 3);
        std::vector<MarkerWords> markers;
        for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i) {
            markers.push_back({static_cast<std::uint32_t>(random() % 3),
                               static_cast<std::uint32_t>(random() % 3) << 8});
        }
        ExpectScanMatchesPlainRule(image, markers);

        Image markerLike = MarkerLikeImage(random, random() % 400);
        PutMarkers(random, markerLike, 4);
        std::vector<MarkerWords> shuffled = table;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        shuffled.resize(1 + random() % shuffled.size());
        ExpectScanMatchesPlainRule(markerLike, shuffled);
    }
}

// ---- Each filter against the positions it must name ------------------------

bool SoughtStandsAt(const Image& image, std::size_t q, const std::vector<MarkerPattern>& sought) {
    return std::any_of(sought.begin(), sought.end(), [&](const MarkerPattern& marker) {
        return std::equal(marker.begin(), marker.end(), image.begin() + static_cast<long>(q));
    });
}

// From `from`, no sought marker before reach.at; then exactly the lanes where
// one stands; or, with no hits, a stop past which a vector does not fit.
void ExpectExactReach(const Filters& filters, const Image& image, std::int32_t from,
                      const std::vector<MarkerPattern>& sought, const Reach& reach) {
    SCOPED_TRACE(::testing::Message()
                 << filters.name << ", image of " << image.size() << " bytes, from " << from);
    const auto size = static_cast<std::int32_t>(image.size());
    const std::int32_t last = size - 9;
    ASSERT_GE(reach.at, from);
    for (std::int32_t q = from; q < reach.at; ++q) {
        ASSERT_FALSE(SoughtStandsAt(image, static_cast<std::size_t>(q), sought)) << "missed " << q;
    }
    if (reach.hits == 0) {
        ASSERT_GT(reach.at + filters.lanes - 1, last) << "stopped early at " << reach.at;
        ASSERT_LE(reach.at, std::max(from, last + 1));
        return;
    }
    ASSERT_EQ(reach.hits >> filters.lanes, 0u);
    for (std::int32_t j = 0; j < filters.lanes; ++j) {
        const std::int32_t q = reach.at + j;
        ASSERT_LE(q, last);
        EXPECT_EQ((reach.hits >> j & 1u) != 0,
                  SoughtStandsAt(image, static_cast<std::size_t>(q), sought))
            << "lane " << j << " at " << q;
    }
}

std::vector<Image> FilterImages(std::mt19937& random) {
    std::vector<Image> images;
    for (const FillerCase& filler : Fillers) {
        Image image = Repeated(filler.run, 40 + random() % 700);
        images.push_back(image);
        PutMarkers(random, image, 1 + static_cast<int>(random() % 3));
        images.push_back(image);
    }
    for (int i = 0; i < 60; ++i) {
        const std::size_t size = random() % 700;
        Image image = i % 2 == 0 ? MarkerLikeImage(random, size) : RandomImage(random, size);
        PutMarkers(random, image, static_cast<int>(random() % 5));
        images.push_back(image);
    }
    return images;
}

TEST(MarkerFilter, EveryInstructionSetNamesExactlyTheSoughtBlockMarkers) {
    std::mt19937 random(5);
    bool some = false;
    for (int round = 0; round < 20; ++round) {
        for (const Image& image : FilterImages(random)) {
            const auto size = static_cast<std::int32_t>(image.size());
            const auto sought = static_cast<std::uint32_t>(1 + random() % 31);
            std::vector<MarkerPattern> patterns;
            for (std::size_t i = 0; i < engine::BlockCount; ++i) {
                if ((sought >> i & 1u) != 0)
                    patterns.push_back(engine::marker_filter::BlockMarkers[i]);
            }
            const auto from = static_cast<std::int32_t>(random() % (image.size() + 1));
            for (const Filters* filters : AvailableFilters()) {
                if (filters->blockMarkers == nullptr) continue;
                some = true;
                ExpectExactReach(*filters, image, from, patterns,
                                 filters->blockMarkers(image.data(), size, from, sought));
            }
        }
    }
    EXPECT_TRUE(some) << "no instruction set here seeks the block markers together";
}

TEST(MarkerFilter, EveryInstructionSetNamesExactlyTheOneMarkerSought) {
    std::mt19937 random(6);
    for (int round = 0; round < 20; ++round) {
        for (const Image& image : FilterImages(random)) {
            const auto size = static_cast<std::int32_t>(image.size());
            MarkerPattern marker = engine::marker_filter::BlockMarkers[random() % 5];
            if (round % 4 == 3) marker[random() % 8] = static_cast<std::uint8_t>(random());
            const auto from = static_cast<std::int32_t>(random() % (image.size() + 1));
            for (const Filters* filters : AvailableFilters()) {
                ExpectExactReach(*filters, image, from, {marker},
                                 filters->marker(image.data(), size, from, marker.data()));
            }
        }
    }
}

// However dense the near-markers, a whole image of them gives no hit at all.
TEST(MarkerFilter, NoFillerGivesAHit) {
    for (const FillerCase& filler : Fillers) {
        const Image image = Repeated(filler.run, engine::SaveImageCapacity);
        std::vector<MarkerPattern> absent;
        std::uint32_t sought = 0;
        for (std::size_t i = 0; i < engine::BlockCount; ++i) {
            const MarkerPattern& marker = engine::marker_filter::BlockMarkers[i];
            if (std::search(image.begin(), image.end(), marker.begin(), marker.end()) ==
                image.end()) {
                absent.push_back(marker);
                sought |= 1u << i;
            }
        }
        ASSERT_FALSE(absent.empty()) << filler.name;
        for (const Filters* filters : AvailableFilters()) {
            SCOPED_TRACE(::testing::Message() << filler.name << ", " << filters->name);
            if (filters->blockMarkers != nullptr) {
                const Reach reach =
                    filters->blockMarkers(image.data(), engine::SaveImageCapacity, 0, sought);
                EXPECT_EQ(reach.hits, 0u) << "at " << reach.at;
                EXPECT_GT(reach.at, engine::SaveImageCapacity - 9 - filters->lanes);
            }
            for (const MarkerPattern& marker : absent) {
                const Reach reach =
                    filters->marker(image.data(), engine::SaveImageCapacity, 0, marker.data());
                EXPECT_EQ(reach.hits, 0u) << "at " << reach.at;
            }
        }
    }
}

}  // namespace
