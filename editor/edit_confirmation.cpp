#include "editor/edit_confirmation.h"

#include <cstddef>

#include "editor/form_layout.h"
#include "engine/messages.h"

namespace editor {

namespace {

constexpr std::string_view Slot = "{}";

std::string TickText(TickBox box) {
    return std::string(LayoutOf(box).Text);
}

// The one value that every one of `count` words of `view` holds, word i read
// by `word(view, i)`, or the word for a mix.
template <class View, class Word>
std::string ValueText(const View& view, Word word, std::size_t count) {
    const engine::Word16 value = word(view, 0);
    for (std::size_t i = 1; i < count; ++i) {
        if (word(view, i) != value) return engine::messages::ConfirmMixedNow;
    }
    return std::to_string(value);
}

// The HP as its field shows it, the second word, with the first beside it
// when the two differ.
std::string HpText(const engine::StatusView& status) {
    const std::string shown = std::to_string(status.HpSecond());
    if (status.HpFirst() == status.HpSecond()) return shown;
    return Filled(engine::messages::ConfirmHpFirstWord, {shown, std::to_string(status.HpFirst())});
}

// One block as the file held it when last seen, and as it will stand in the
// file once the whole write is done: where blocks overlap, a later block's
// bytes over this one's.
template <class View>
struct BlockPair {
    template <class Word>
    bool Differs(Word word, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (word(seen, i) != word(after, i)) return true;
        }
        return false;
    }
    template <class Word>
    void AddLine(std::string& text, const std::string& what, Word word, std::size_t count) const {
        text += '\n';
        text += Filled(engine::messages::ConfirmLine,
                       {what, ValueText(seen, word, count), ValueText(after, word, count)});
    }

    View seen;
    View after;
};

template <engine::ParameterBlock Block>
BlockPair<engine::ViewOf<Block>> PairOf(const engine::BlocksAsTheyWillStand& after) {
    return {engine::BlockAsLastSeen<Block>(), after.Of<Block>()};
}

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
    const engine::BlocksAsTheyWillStand after;
    std::string lines;
    const auto status = PairOf<ParameterBlock::StatusBlock>(after);
    const auto gold = [](const engine::StatusView& view, std::size_t) { return view.Gold(); };
    if (request.GoldTicked || status.Differs(gold, 1)) {
        status.AddLine(lines, TickText(TickBox::CheckBox1), gold, 1);
    }
    const auto hp = [](const engine::StatusView& view, std::size_t word) {
        return word == 0 ? view.HpFirst() : view.HpSecond();
    };
    if (request.HpTicked || status.Differs(hp, 2)) {
        lines += '\n';
        lines += Filled(engine::messages::ConfirmLine,
                        {TickText(TickBox::CheckBox2), HpText(status.seen), HpText(status.after)});
    }
    const auto cards = PairOf<ParameterBlock::CardTable>(after);
    const auto card = [](const engine::CardTableView& view, std::size_t entry) {
        return view.Card(entry);
    };
    if (request.CardsTicked || cards.Differs(card, engine::CardCount)) {
        cards.AddLine(lines,
                      Filled(engine::messages::ConfirmEveryCard,
                             {TickText(TickBox::CheckBox3), std::to_string(engine::CardCount)}),
                      card, engine::CardCount);
    }

    const engine::GeneralNumber n = request.General;
    const bool every = n == engine::AllGenerals;
    const bool oneGeneral = n >= 1 && n <= engine::GeneralCount;
    const struct {
        bool ticked;
        TickBox box;
        BlockPair<engine::GeneralTableView> table;
    } perGeneral[] = {
        {request.LevelTicked, TickBox::CheckBox4, PairOf<ParameterBlock::LevelTable>(after)},
        {request.ExperienceTicked, TickBox::CheckBox5,
         PairOf<ParameterBlock::ExperienceTable>(after)},
        {request.TotalNpTicked, TickBox::CheckBox6, PairOf<ParameterBlock::NpTable>(after)},
    };
    for (const auto& field : perGeneral) {
        if (field.ticked && every) {
            const auto general = [](const engine::GeneralTableView& view, std::size_t i) {
                return view.General(static_cast<engine::GeneralNumber>(i) + 1);
            };
            field.table.AddLine(lines,
                                Filled(engine::messages::ConfirmEveryGeneral,
                                       {TickText(field.box), std::to_string(engine::GeneralCount)}),
                                general, static_cast<std::size_t>(engine::GeneralCount));
            continue;
        }
        const bool listedGeneral = field.ticked && oneGeneral;
        // Any other general whose entry will change is listed as well.
        for (engine::GeneralNumber k = 1; k <= engine::GeneralCount; ++k) {
            const auto general = [k](const engine::GeneralTableView& view, std::size_t) {
                return view.General(k);
            };
            if ((listedGeneral && k == n) || field.table.Differs(general, 1)) {
                field.table.AddLine(lines,
                                    Filled(engine::messages::ConfirmOneGeneral,
                                           {TickText(field.box), std::to_string(k)}),
                                    general, 1);
            }
        }
    }

    std::string text = engine::messages::ConfirmEdit;
    if (!lines.empty()) text += "\n" + lines;  // a blank line under the question
    return text;
}

}  // namespace editor
