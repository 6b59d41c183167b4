// Select and Execute on any file and any edit request. Aborts when a save
// could be damaged: a length change, a byte changed outside the blocks, a
// block byte other than what the edits say, anything written to a file that
// was not located, or a backup (the .BAK or the newest copy in the history)
// that is neither the file as it was at Select nor, when nothing was located,
// the backup as it was before. Some inputs make the write fail (a file-size
// limit, a close that reports an error): the file must then be byte for byte
// as it was.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/form_commands.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "engine/save_engine.h"
#include "engine/save_file.h"
#include "fixture/call_faults.h"
#include "fixture/save_fixture.h"
#include "fixture/save_format.h"
#include "fixture/scripted_form.h"
#include "fuzz/fuzz_input.h"

namespace {

struct Scratch {
    Scratch() {
        engine::IgnoreFileSizeSignal();
        engine::IgnoreLeaseBreakSignal();  // as both programs do at start
        // Every question is answered OK; the last message tells how Execute
        // ended, by its first line (a cause may follow on the next).
        engine::InstallMessagePresenter([this](const engine::Message& message) {
            lastMessage = message.Text.substr(0, message.Text.find('\n'));
            return engine::MessageAnswer::Ok;
        });
        if (!form.Commands().Construct(std::nullopt)) std::abort();
        folder =
            std::filesystem::temp_directory_path() / ("nubiraka-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        save = (folder / "ヌビラカSA.QXD").string();
        backup = (folder / "ヌビラカSA.BAK").string();
        history = folder / "ヌビラカ Editor バックアップ";
    }
    // The history holds up to 30 copies of the inputs: nothing stays behind a run.
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder;
    std::string save, backup;
    std::filesystem::path history;
    std::string lastMessage;
    fixture::ScriptedForm form;
};

void Breach(const char* what) {
    std::fprintf(stderr, "breach: %s\n", what);
    std::abort();
}

// The history's copies of the save, as the names of their folders sort, and
// the newest one's bytes.
struct History {
    std::vector<std::vector<std::uint8_t>> copies;  // oldest first
    bool Holds(const std::vector<std::uint8_t>& bytes) const {
        return std::find(copies.begin(), copies.end(), bytes) != copies.end();
    }
    bool operator==(const History&) const = default;
};
History HistoryOf(const std::filesystem::path& history) {
    History found;
    if (!std::filesystem::is_directory(history)) return found;
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(history)) {
        const std::filesystem::path copy = entry.path() / "ヌビラカSA.QXD";
        if (std::filesystem::is_regular_file(copy)) copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end());
    for (const std::filesystem::path& copy : copies)
        found.copies.push_back(fixture::ReadFileBytes(copy.string()));
    return found;
}

namespace format = fixture::format;

std::vector<std::uint8_t> BlockBytes(engine::ParameterBlock block) {
    const std::uint8_t* buffer = engine::State.Buffer(block);
    return {buffer, buffer + format::Of(block).Length};
}

// Where each block starts by the format alone: its marker's first place in
// the imaged bytes plus its displacement. Nothing when a marker is missing or
// a block does not lie wholly in what is imaged.
std::optional<std::vector<std::size_t>> ModelBlockStarts(const std::vector<std::uint8_t>& file) {
    const std::vector<std::uint8_t> imaged(
        file.begin(), file.begin() + static_cast<long>(std::min(file.size(), format::ImageBytes)));
    std::vector<std::size_t> starts;
    bool located = true;
    for (auto block : engine::AllBlocks) {
        const std::optional<std::size_t> marker = fixture::MarkerPositionIn(imaged, block);
        const std::size_t start = marker.value_or(0) + format::Of(block).Displacement;
        located = located && marker && start + format::Of(block).Length <= imaged.size();
        starts.push_back(start);
    }
    if (!located) return std::nullopt;
    return starts;
}

// The faults an input's spare request bits ask for during Execute's write.
constexpr std::uint8_t FileSizeLimitBit = 0x40;  // below the last block's end
constexpr std::uint8_t CloseFailsBit = 0x80;     // the write's close reports an error

// Writes reaching past `bytes` fail while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// Just past the start of the last block in the file: every run before it is
// written, then a write fails.
rlim_t LimitInsideTheLastBlock() {
    std::int32_t last = 0;
    for (auto block : engine::AllBlocks)
        last = std::max(last, engine::State.Offset(block));
    return static_cast<rlim_t>(last) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    if (size < fuzz_input::HeaderBytes) return 0;
    const engine::EditRequest request = fuzz_input::RequestFrom(data);
    const std::vector<std::uint8_t> original(data + fuzz_input::HeaderBytes, data + size);
    fixture::WriteFileBytes(scratch.save, original);
    // The backup the last input left, if any: a Select that does not locate keeps it.
    const bool hadBackup = std::filesystem::exists(scratch.backup);
    const std::vector<std::uint8_t> oldBackup =
        hadBackup ? fixture::ReadFileBytes(scratch.backup) : std::vector<std::uint8_t>{};
    const History oldHistory = HistoryOf(scratch.history);

    // Select, with the selector at 0 so that it shows no general.
    fixture::ScriptedForm& form = scratch.form;
    form.SetFieldText(editor::NumberField::CSpinEdit4, "0");
    scratch.lastMessage.clear();
    form.Select(scratch.save);
    if (scratch.lastMessage == engine::messages::OpenFailed)
        Breach("an existing file did not open");
    const bool located = engine::State.Located;
    const History history = HistoryOf(scratch.history);
    const std::optional<std::vector<std::size_t>> starts = ModelBlockStarts(original);
    if (located != starts.has_value()) {
        Breach(located ? "located where the format finds no blocks"
                       : "the format's blocks not located");
    }
    if (located) {
        if (fixture::ReadFileBytes(scratch.backup) != original) Breach("backup differs");
        // Filed, unless a kept copy already held these bytes.
        if (!history.Holds(original)) Breach("no copy in the history holds the save");
        if (history.copies.size() > 30) Breach("more than 30 copies in the history");
    } else if (std::filesystem::exists(scratch.backup) != hadBackup ||
               (hadBackup && fixture::ReadFileBytes(scratch.backup) != oldBackup)) {
        Breach("the backup changed for a file not located");
    } else if (history != oldHistory) {
        Breach("the history changed for a file not located");
    }

    // What the edits must make of the blocks, modelled apart from ApplyEdits.
    std::vector<std::uint8_t> expected = original;
    std::vector<std::vector<std::uint8_t>> blocks;      // each block as the edits make it
    std::vector<std::vector<std::uint8_t>> seenBlocks;  // each block as the file holds it
    if (located) {
        for (auto block : engine::AllBlocks) {
            const std::size_t offset = (*starts)[engine::Index(block)];
            if (static_cast<std::size_t>(engine::State.BlockOffset[engine::Index(block)]) !=
                offset) {
                Breach("a block located elsewhere than the format says");
            }
            const auto begin = original.begin() + static_cast<long>(offset);
            blocks.emplace_back(begin, begin + static_cast<long>(format::Of(block).Length));
            if (BlockBytes(block) != blocks.back()) Breach("a block was not read as it stands");
            seenBlocks.push_back(blocks.back());
        }
        // Low byte first.
        auto put = [&blocks](engine::ParameterBlock block, std::size_t at, engine::Word16 value) {
            std::vector<std::uint8_t>& bytes = blocks[engine::Index(block)];
            bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
            bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
        };
        using engine::ParameterBlock;
        if (request.GoldTicked) put(ParameterBlock::StatusBlock, format::GoldAt, request.Gold);
        if (request.HpTicked) {
            put(ParameterBlock::StatusBlock, format::HpFirstAt, request.Hp);
            put(ParameterBlock::StatusBlock, format::HpSecondAt, request.Hp);
        }
        for (std::size_t card = 0; request.CardsTicked && card < format::Cards; ++card) {
            put(ParameterBlock::CardTable, format::CardAt(card), request.Cards);
        }
        for (int n = 1; n <= format::Generals; ++n) {
            if (request.General != 0 && request.General != n) continue;
            const auto entry = format::GeneralAt(n);
            if (request.LevelTicked) put(ParameterBlock::LevelTable, entry, request.Level);
            if (request.ExperienceTicked) {
                put(ParameterBlock::ExperienceTable, entry, request.Experience);
            }
            if (request.TotalNpTicked) put(ParameterBlock::NpTable, entry, request.TotalNp);
        }

        for (auto block : engine::AllBlocks) {
            const std::vector<std::uint8_t>& bytes = blocks[engine::Index(block)];
            std::copy(bytes.begin(), bytes.end(),
                      expected.begin() + static_cast<long>((*starts)[engine::Index(block)]));
        }
    }

    // The request typed into the form, then Execute, or its refusal when nothing was located.
    using editor::NumberField;
    using editor::TickBox;
    form.SetFieldText(NumberField::CSpinEdit4, std::to_string(request.General));
    const std::pair<NumberField, engine::Word16> values[] = {
        {NumberField::CSpinEdit1, request.Gold},       {NumberField::CSpinEdit2, request.Hp},
        {NumberField::CSpinEdit3, request.Cards},      {NumberField::CSpinEdit5, request.Level},
        {NumberField::CSpinEdit6, request.Experience}, {NumberField::CSpinEdit7, request.TotalNp}};
    for (const auto& [field, value] : values)
        form.SetFieldText(field, std::to_string(value));
    const std::pair<TickBox, bool> ticks[] = {{TickBox::CheckBox1, request.GoldTicked},
                                              {TickBox::CheckBox2, request.HpTicked},
                                              {TickBox::CheckBox3, request.CardsTicked},
                                              {TickBox::CheckBox4, request.LevelTicked},
                                              {TickBox::CheckBox5, request.ExperienceTicked},
                                              {TickBox::CheckBox6, request.TotalNpTicked}};
    for (const auto& [box, ticked] : ticks)
        form.SetTick(box, ticked);
    const bool limited = located && (data[0] & FileSizeLimitBit) != 0;
    const bool closeFails = located && (data[0] & CloseFailsBit) != 0;
    {
        std::optional<fixture::CallFault> closeFault;
        if (closeFails) closeFault.emplace(fixture::Call::Close, 1, fixture::Fault::Fails);
        std::optional<FileSizeLimit> limit;
        if (limited) limit.emplace(LimitInsideTheLastBlock());
        form.Commands().Button3Click();
    }
    const bool failing = limited || closeFails;
    const bool written = scratch.lastMessage == engine::messages::EditDone;
    if (written != (located && !failing)) {
        Breach(!located  ? "write into a file not located"
               : failing ? "a failed write reported as done"
                         : "write refused");
    }
    if (failing) {
        // Undone: the file byte for byte as it was, and the failure said.
        expected = original;
        if (scratch.lastMessage != engine::messages::WriteFailed) Breach("failure not said");
        if (engine::State.Located) Breach("still located after a failed write");
    }
    if (located) {
        // A write that failed and was undone leaves no edit behind in the buffers.
        const auto& held = failing ? seenBlocks : blocks;
        for (auto block : engine::AllBlocks) {
            if (BlockBytes(block) != held[engine::Index(block)]) {
                Breach(failing ? "a failed write left its edits behind"
                               : "the edits changed other bytes");
            }
        }
    }

    const std::vector<std::uint8_t> after = fixture::ReadFileBytes(scratch.save);
    if (after.size() != original.size()) Breach("length changed");
    if (after != expected) Breach("bytes other than the edits changed");
    if (written && std::memcmp(engine::State.SaveImage, after.data(),
                               static_cast<std::size_t>(engine::State.ImageSize)) != 0) {
        Breach("image differs from the file after Execute");
    }
    return 0;
}
