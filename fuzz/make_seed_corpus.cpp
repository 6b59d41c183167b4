// Writes the fuzzer's seed corpus: edit requests paired with synthetic save
// files, all markers, some missing, markers at the edges, blocks that run
// past the end, and files longer than the image.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fixture/save_fixture.h"
#include "fuzz/fuzz_input.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using engine::ParameterBlock;
    using fixture::SaveFixture;
    int count = 0;
    auto seed = [&](std::uint8_t ticks, std::uint8_t general, const SaveFixture& file) {
        fixture::WriteFileBytes((folder / ("seed-" + std::to_string(++count))).string(),
                                fuzz_input::Input(ticks, general, file.Bytes()));
    };

    seed(0x17, 0, SaveFixture::Standard());
    seed(0x3F, 7, SaveFixture::Standard());
    seed(0x00, 21, SaveFixture::Standard());
    seed(0x57, 0, SaveFixture::Standard());  // the write meets a file-size limit
    seed(0x97, 0, SaveFixture::Standard());  // the write's close reports an error
    seed(0x17, 0, SaveFixture::Sample());
    seed(0x3F, 0, SaveFixture(8).PutMarker(ParameterBlock::StatusBlock, 0));
    seed(0x3F, 3, SaveFixture(600));

    SaveFixture missing = SaveFixture::Standard();
    missing.PutBytes(SaveFixture::StandardMarkerAt[3], std::vector<std::uint8_t>(8, 0xEE));
    seed(0x3F, 0, missing);

    // Blocks packed against the file's end, and one running a byte past it.
    for (const std::size_t spare : {std::size_t(0), std::size_t(1)}) {
        SaveFixture edge(2000);
        edge.PutBlock(ParameterBlock::StatusBlock, 0)
            .PutBlock(ParameterBlock::CardTable, 400)
            .PutBlock(ParameterBlock::LevelTable, 1200)
            .PutBlock(ParameterBlock::ExperienceTable, 1300)
            .PutBlock(ParameterBlock::NpTable, 2000 - 68 + 1 - spare);
        seed(0x3F, 0, edge);
    }

    // Blocks too far apart to go out in one write.
    SaveFixture spread(150000);
    const std::size_t spreadAt[engine::BlockCount] = {140001, 100000, 60003, 30000, 7};
    for (std::size_t i = 0; i < engine::BlockCount; ++i) {
        spread.PutBlock(engine::AllBlocks[i], spreadAt[i]);
    }
    seed(0x3F, 0, spread);

    // Longer than the image: the blocks inside it, then one crossing its end.
    for (const std::size_t npAt :
         {std::size_t(1341), std::size_t(engine::SaveImageCapacity - 40)}) {
        SaveFixture longer(engine::SaveImageCapacity + 200);
        for (std::size_t i = 0; i < 4; ++i) {
            longer.PutBlock(engine::AllBlocks[i], SaveFixture::StandardMarkerAt[i]);
        }
        longer.PutBlock(ParameterBlock::NpTable, npAt);
        seed(0x3F, 0, longer);
    }
    std::printf("%d seeds in %s\n", count, folder.string().c_str());
    return 0;
}
