// Select and Execute on any file and any edit request. Aborts when a save
// could be damaged: a length change, a byte changed outside the blocks, a
// block byte other than what the edits say, anything written to a file that
// was not located, or a backup that is not the file as it was at Select.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "engine/message_box.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"

namespace {

struct Scratch {
    Scratch() {
        engine::InstallMessagePresenter(
            [](const engine::Message&) { return engine::MessageAnswer::Ok; });
        if (!engine::AllocateWorkAreas()) std::abort();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("nubiraka-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        save = (folder / "ヌビラカSA.QXD").string();
        backup = (folder / "ヌビラカSA.BAK").string();
    }
    std::string save, backup;
};

void Breach(const char* what) {
    std::fprintf(stderr, "breach: %s\n", what);
    std::abort();
}

std::vector<std::uint8_t> BlockBytes(engine::ParameterBlock block) {
    const std::uint8_t* buffer = engine::State.Buffer(block);
    return {buffer, buffer + engine::BlockLength(block)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    if (size < fuzz_input::HeaderBytes) return 0;
    const engine::EditRequest request = fuzz_input::RequestFrom(data);
    const std::vector<std::uint8_t> original(data + fuzz_input::HeaderBytes, data + size);
    fixture::WriteFileBytes(scratch.save, original);
    std::filesystem::remove(scratch.backup);

    // Select.
    engine::SetSaveFileName(scratch.save);
    if (!engine::ReadSaveImage()) Breach("an existing file did not open");
    engine::LocateBlocks();
    bool located = engine::State.Located;
    if (located) {
        if (!engine::LoadParameterBlocks(engine::AllGenerals)) Breach("load failed");
        engine::MakeBackup();
        if (fixture::ReadFileBytes(scratch.backup) != original) Breach("backup differs");
    } else if (std::filesystem::exists(scratch.backup)) {
        Breach("backup of a file not located");
    }

    // What the edits must make of the blocks, modelled apart from ApplyEdits.
    std::vector<std::uint8_t> expected = original;
    if (located) {
        std::vector<std::vector<std::uint8_t>> blocks;
        for (auto block : fixture::AllBlocks) {
            const auto offset = static_cast<long>(engine::State.BlockOffset[engine::Index(block)]);
            const auto length = static_cast<long>(engine::BlockLength(block));
            if (offset + length > static_cast<long>(original.size())) {
                Breach("located block outside the file");
            }
            blocks.emplace_back(original.begin() + offset, original.begin() + offset + length);
            if (BlockBytes(block) != blocks.back()) Breach("a block was not read as it stands");
        }
        auto put = [&blocks](engine::ParameterBlock block, std::size_t at, engine::Word16 value) {
            engine::WriteWord16(blocks[engine::Index(block)].data() + at, value);
        };
        using engine::ParameterBlock;
        if (request.GoldTicked) put(ParameterBlock::StatusBlock, 0, request.Gold);
        if (request.HpTicked) {
            put(ParameterBlock::StatusBlock, 64, request.Hp);
            put(ParameterBlock::StatusBlock, 66, request.Hp);
        }
        for (std::size_t card = 0; request.CardsTicked && card < 360; ++card) {
            put(ParameterBlock::CardTable, 2 * card, request.Cards);
        }
        for (int n = 1; n <= 21; ++n) {
            if (request.General != 0 && request.General != n) continue;
            const auto entry = 2 * static_cast<std::size_t>(n - 1);
            if (request.LevelTicked) put(ParameterBlock::LevelTable, entry, request.Level);
            if (request.ExperienceTicked) {
                put(ParameterBlock::ExperienceTable, entry, request.Experience);
            }
            if (request.TotalNpTicked) put(ParameterBlock::NpTable, entry, request.TotalNp);
        }

        engine::ApplyEdits(request);
        for (auto block : fixture::AllBlocks) {
            const std::vector<std::uint8_t>& bytes = blocks[engine::Index(block)];
            if (BlockBytes(block) != bytes) Breach("the edits changed other bytes");
            std::copy(bytes.begin(), bytes.end(),
                      expected.begin() + engine::State.BlockOffset[engine::Index(block)]);
        }
    }

    // Execute, or its refusal when nothing was located.
    const bool written = engine::WriteParameterBlocks();
    if (written != located) Breach(located ? "write refused" : "write into a file not located");
    if (written) engine::ReadSaveImage();

    const std::vector<std::uint8_t> after = fixture::ReadFileBytes(scratch.save);
    if (after.size() != original.size()) Breach("length changed");
    if (after != expected) Breach("bytes other than the edits changed");
    if (written && std::memcmp(engine::State.SaveImage, after.data(),
                               static_cast<std::size_t>(engine::State.ImageSize)) != 0) {
        Breach("image differs from the file after the reload");
    }
    return 0;
}
