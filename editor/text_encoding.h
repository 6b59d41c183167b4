// UTF-8, as the commands and the engine hold every text and path, and UTF-16,
// as the registry, Wine's user.reg and Windows' wide API hold them. A lone
// surrogate, or a malformed UTF-8 sequence, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// The code point at text[at], moving `at` past it. A malformed sequence
// reads as U+FFFD and moves one byte on, so every byte is looked at once.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

std::string Utf8FromUtf16(std::u16string_view utf16);
std::u16string Utf16FromUtf8(std::string_view utf8);
// The same for wchar_t text, as Windows' wide API takes it (16-bit units there).
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace editor
