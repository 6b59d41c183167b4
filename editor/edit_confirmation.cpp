#include "editor/edit_confirmation.h"

#include <cstddef>

#include "editor/form_layout.h"
#include "engine/messages.h"

namespace editor {

namespace {

constexpr std::string_view Slot = "{}";
constexpr std::size_t WordBytes = 2;

std::string TickText(TickBox box) {
    return std::string(LayoutOf(box).Text);
}

// The one value that every one of `count` words from `first` on holds, or
// the word for a mix.
std::string ValueText(const engine::BlockView& block, std::size_t first, std::size_t count) {
    const engine::Word16 value = block.At(first);
    for (std::size_t entry = 1; entry < count; ++entry) {
        if (block.At(first + entry * WordBytes) != value) return engine::messages::ConfirmMixedNow;
    }
    return std::to_string(value);
}

// The HP as its field shows it, the second word, with the first beside it
// when the two differ.
std::string HpText(const engine::BlockView& status) {
    const std::string shown = std::to_string(status.HpSecond());
    if (status.HpFirst() == status.HpSecond()) return shown;
    return Filled(engine::messages::ConfirmHpFirstWord, {shown, std::to_string(status.HpFirst())});
}

// One block as it will be written, beside the file as last seen.
struct BlockPair {
    explicit BlockPair(engine::ParameterBlock block)
        : written(engine::BlockToWrite(block)), seen(engine::BlockAsLastSeen(block)) {}

    bool Differs(std::size_t first, std::size_t count) const {
        for (std::size_t entry = 0; entry < count; ++entry) {
            if (written.At(first + entry * WordBytes) != seen.At(first + entry * WordBytes)) {
                return true;
            }
        }
        return false;
    }
    void AddLine(std::string& text, const std::string& what, std::size_t first,
                 std::size_t count) const {
        text += '\n';
        text += Filled(engine::messages::ConfirmLine,
                       {what, ValueText(seen, first, count), ValueText(written, first, count)});
    }

    engine::BlockView written;
    engine::BlockView seen;
};

}  // namespace

std::string Filled(std::string_view pattern, const std::vector<std::string>& pieces) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t slot = pattern.find(Slot, at);
        if (slot == std::string_view::npos || next == pieces.size()) {
            text += pattern.substr(at);
            break;
        }
        text += pattern.substr(at, slot - at);
        text += pieces[next++];
        at = slot + Slot.size();
    }
    return text;
}

std::string ConfirmationText(const engine::EditRequest& request) {
    using engine::ParameterBlock;
    std::string lines;
    const BlockPair status(ParameterBlock::StatusBlock);
    if (request.GoldTicked || status.Differs(engine::GoldPosition, 1)) {
        status.AddLine(lines, TickText(TickBox::CheckBox1), engine::GoldPosition, 1);
    }
    static_assert(engine::HpSecondPosition == engine::HpFirstPosition + WordBytes);
    if (request.HpTicked || status.Differs(engine::HpFirstPosition, 2)) {
        lines += '\n';
        lines +=
            Filled(engine::messages::ConfirmLine,
                   {TickText(TickBox::CheckBox2), HpText(status.seen), HpText(status.written)});
    }
    const BlockPair cards(ParameterBlock::CardTable);
    if (request.CardsTicked || cards.Differs(0, engine::CardCount)) {
        cards.AddLine(lines,
                      Filled(engine::messages::ConfirmEveryCard,
                             {TickText(TickBox::CheckBox3), std::to_string(engine::CardCount)}),
                      0, engine::CardCount);
    }

    const engine::GeneralNumber n = request.General;
    const bool every = n == engine::AllGenerals;
    const bool oneGeneral = n >= 1 && n <= engine::GeneralCount;
    const struct {
        bool ticked;
        TickBox box;
        ParameterBlock block;
    } perGeneral[] = {
        {request.LevelTicked, TickBox::CheckBox4, ParameterBlock::LevelTable},
        {request.ExperienceTicked, TickBox::CheckBox5, ParameterBlock::ExperienceTable},
        {request.TotalNpTicked, TickBox::CheckBox6, ParameterBlock::NpTable},
    };
    for (const auto& field : perGeneral) {
        const BlockPair table(field.block);
        const auto general = [&](engine::GeneralNumber k) {
            table.AddLine(lines,
                          Filled(engine::messages::ConfirmOneGeneral,
                                 {TickText(field.box), std::to_string(k)}),
                          engine::GeneralPosition(k), 1);
        };
        if (field.ticked && every) {
            table.AddLine(lines,
                          Filled(engine::messages::ConfirmEveryGeneral,
                                 {TickText(field.box), std::to_string(engine::GeneralCount)}),
                          0, static_cast<std::size_t>(engine::GeneralCount));
            continue;
        }
        const bool listedGeneral = field.ticked && oneGeneral;
        // Any other general whose entry will change is listed as well.
        for (engine::GeneralNumber k = 1; k <= engine::GeneralCount; ++k) {
            if ((listedGeneral && k == n) || table.Differs(engine::GeneralPosition(k), 1)) {
                general(k);
            }
        }
    }

    std::string text = engine::messages::ConfirmEdit;
    if (!lines.empty()) text += "\n" + lines;  // a blank line under the question
    return text;
}

}  // namespace editor
