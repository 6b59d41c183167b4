#include "editor/number_field.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace editor {

namespace {

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Digits(std::string_view text) {
    return text.starts_with('-') ? text.substr(1) : text;
}

}  // namespace

std::optional<int> IntegerIn(std::string_view text) {
    const std::string_view digits = Digits(text);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit)) {
        return std::nullopt;
    }
    // from_chars takes the minus itself but no plus, no spaces and no other digits.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number past the int's range is still a number past the field's range:
    // it reads as the int's edge on its side, which any range then clamps.
    if (error == std::errc::result_out_of_range) {
        return text.starts_with('-') ? std::numeric_limits<int>::min()
                                     : std::numeric_limits<int>::max();
    }
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool MayBeTyped(std::string_view text) {
    const std::string_view digits = Digits(text);
    return std::all_of(digits.begin(), digits.end(), IsAsciiDigit);
}

std::string TextOf(int value, NumberRange range) {
    return std::to_string(std::clamp(value, range.Minimum, range.Maximum));
}

std::string SteppedText(std::string_view text, int steps, NumberRange range) {
    // In 64 bits, so that a step from the int's edge brings it back into range.
    const long long stepped =
        static_cast<long long>(IntegerIn(text).value_or(range.Minimum)) + steps;
    return TextOf(static_cast<int>(std::clamp<long long>(stepped, range.Minimum, range.Maximum)),
                  range);
}

std::string LeftText(std::string_view text, NumberRange range) {
    return TextOf(IntegerIn(text).value_or(range.Minimum), range);
}

}  // namespace editor
