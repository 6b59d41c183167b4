#include "editor/text_encoding.h"

namespace editor {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int trailing = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3, code = lead & 0x07u, least = 0x10000;
    } else {
        return Replacement;
    }
    std::size_t next = at;
    for (int i = 0; i < trailing; ++i, ++next) {
        if (next >= text.size()) return Replacement;
        const auto byte = static_cast<unsigned char>(text[next]);
        if ((byte & 0xC0u) != 0x80u) return Replacement;
        code = code << 6 | (byte & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || IsSurrogate(code)) return Replacement;
    at = next;
    return code;
}

namespace {

void AppendUtf8(std::string& out, char32_t code) {
    const auto byte = [&](char32_t bits) { out += static_cast<char>(bits); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | code >> 6);
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | code >> 12);
        byte(0x80 | (code >> 6 & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | code >> 18);
        byte(0x80 | (code >> 12 & 0x3F));
        byte(0x80 | (code >> 6 & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

}  // namespace

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t code = utf16[at];
        if (IsSurrogate(code)) {
            const bool paired = code <= 0xDBFF && at + 1 < utf16.size() &&
                                utf16[at + 1] >= 0xDC00 && utf16[at + 1] <= 0xDFFF;
            code =
                paired ? 0x10000 + ((code - 0xD800) << 10) + (utf16[++at] - 0xDC00u) : Replacement;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        AppendUtf16(out, NextCodePoint(utf8, at));
    }
    return out;
}

std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = Utf16FromUtf8(utf8);
    return {utf16.begin(), utf16.end()};
}

std::string Utf8(std::wstring_view wide) {
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

}  // namespace editor
