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

// The Word16 fields a write sets, as the file holds them now.
class FieldsNow {
public:
    explicit FieldsNow(engine::ParameterBlock block)
        : block_(engine::State.SaveImage + engine::State.Offset(block)) {}

    engine::Word16 At(std::size_t position) const { return engine::ReadWord16(block_ + position); }

    // The one value that every one of `count` entries from `first` on holds,
    // or the word for a mix.
    std::string Text(std::size_t first, std::size_t count) const {
        const engine::Word16 value = At(first);
        for (std::size_t entry = 1; entry < count; ++entry) {
            if (At(first + entry * WordBytes) != value) return engine::messages::ConfirmMixedNow;
        }
        return std::to_string(value);
    }

private:
    const std::uint8_t* block_;
};

void AddLine(std::string& text, const std::string& what, const std::string& now,
             engine::Word16 written) {
    text += '\n';
    text += Filled(engine::messages::ConfirmLine, {what, now, std::to_string(written)});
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
    std::string lines;
    const FieldsNow status(ParameterBlock::StatusBlock);
    if (request.GoldTicked) {
        AddLine(lines, TickText(TickBox::CheckBox1), status.Text(engine::GoldPosition, 1),
                request.Gold);
    }
    if (request.HpTicked) {
        // Both HP words are written: one value now only when they agree.
        static_assert(engine::HpSecondPosition == engine::HpFirstPosition + WordBytes);
        AddLine(lines, TickText(TickBox::CheckBox2), status.Text(engine::HpFirstPosition, 2),
                request.Hp);
    }
    if (request.CardsTicked) {
        AddLine(lines,
                Filled(engine::messages::ConfirmEveryCard,
                       {TickText(TickBox::CheckBox3), std::to_string(engine::CardCount)}),
                FieldsNow(ParameterBlock::CardTable).Text(0, engine::CardCount), request.Cards);
    }

    const engine::GeneralNumber n = request.General;
    if (n >= engine::AllGenerals && n <= engine::GeneralCount) {
        const bool every = n == engine::AllGenerals;
        const std::size_t first = every ? 0 : WordBytes * static_cast<std::size_t>(n - 1);
        const std::size_t count = every ? static_cast<std::size_t>(engine::GeneralCount) : 1;
        const auto what = [&](TickBox box) {
            return every ? Filled(engine::messages::ConfirmEveryGeneral,
                                  {TickText(box), std::to_string(engine::GeneralCount)})
                         : Filled(engine::messages::ConfirmOneGeneral,
                                  {TickText(box), std::to_string(n)});
        };
        const struct {
            bool ticked;
            TickBox box;
            ParameterBlock block;
            engine::Word16 value;
        } perGeneral[] = {
            {request.LevelTicked, TickBox::CheckBox4, ParameterBlock::LevelTable, request.Level},
            {request.ExperienceTicked, TickBox::CheckBox5, ParameterBlock::ExperienceTable,
             request.Experience},
            {request.TotalNpTicked, TickBox::CheckBox6, ParameterBlock::NpTable, request.TotalNp},
        };
        for (const auto& field : perGeneral) {
            if (!field.ticked) continue;
            AddLine(lines, what(field.box), FieldsNow(field.block).Text(first, count), field.value);
        }
    }

    std::string text = engine::messages::ConfirmEdit;
    if (!lines.empty()) text += "\n" + lines;  // a blank line under the question
    return text;
}

}  // namespace editor
