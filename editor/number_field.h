// The number field's rules, whatever control shows it: an integer in a text,
// stepped by one, brought into its range when set, stepped or left; a text
// that is not an integer reads as the minimum and is replaced by it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace editor {

struct NumberRange {
    int Minimum;
    int Maximum;
};

// An optional minus sign and ASCII digits, however many; nothing else. A
// number past the int's range reads as the int's edge on its side.
std::optional<int> IntegerIn(std::string_view text);

// Whether typing may leave this text in the field: an optional leading minus
// and ASCII digits, possibly none yet.
bool MayBeTyped(std::string_view text);

// The text that shows `value` brought into range.
std::string TextOf(int value, NumberRange range);

// The text after stepping by `steps` (an unreadable text steps from the minimum).
std::string SteppedText(std::string_view text, int steps, NumberRange range);

// The text after leaving the field: its value brought into range.
std::string LeftText(std::string_view text, NumberRange range);

// Setting the text a field already shows raises no change notice: `show`
// puts the text in the control only when it differs from what it shows.
template <typename Show>
void SetChangedText(std::string_view shown, const std::string& text, Show&& show) {
    if (shown != text) show(text);
}

}  // namespace editor
