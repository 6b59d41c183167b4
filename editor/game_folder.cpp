#include "editor/game_folder.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/save_file.h"

namespace editor {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// The code point at text[at], moving `at` past it. A malformed sequence
// reads as U+FFFD and moves one byte on, so every byte is looked at once.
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

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Registry and file names compare without regard to case. Only ASCII letters
// are folded: the game's names are ASCII and Japanese, which has no case.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

int Cp932Length(std::string_view utf8) {
    std::size_t bytes = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code = NextCodePoint(utf8, at);
        bytes += code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F) ? 1 : 2;
    }
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

std::optional<std::string> UsableFolder(std::optional<std::string> value) {
    if (!value) return std::nullopt;
    // The value is used as a C string: its text ends at the first zero.
    if (const std::size_t zero = value->find('\0'); zero != std::string::npos) value->resize(zero);
    if (value->empty() || Cp932Length(*value) >= GameFolderBufferBytes) return std::nullopt;
    return value;
}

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

std::optional<std::string> GameFolder() {
    return GameFolderAt(GameRegistryKey);
}

namespace wine_registry {
namespace {

int DigitValue(char c, int base) {
    int value = base;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Reads up to `most` digits from text[at] on and moves `at` past them.
std::optional<char16_t> ReadCode(std::string_view text, std::size_t& at, int base, int most) {
    int code = 0;
    int count = 0;
    for (; count < most && at < text.size(); ++count, ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0) break;
        code = code * base + digit;
    }
    if (count == 0) return std::nullopt;
    return static_cast<char16_t>(code);
}

char16_t ControlCharacter(char escaped) {
    switch (escaped) {
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        case 'a':
            return u'\a';
        case 'b':
            return u'\b';
        case 'e':
            return 0x1B;
        case 'f':
            return u'\f';
        case 'v':
            return u'\v';
        default:
            // \\, \", \[ and \] stand for themselves.
            return static_cast<char16_t>(static_cast<unsigned char>(escaped));
    }
}

// Reads an escaped text up to an unescaped `terminator`; nothing when it never
// comes. Wine writes a UTF-16 code unit above 127 as \x and up to four hex
// digits, so a character beyond the BMP comes as two escapes, one per surrogate.
std::optional<std::string> Unescape(std::string_view text, char terminator) {
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == terminator) return Utf8FromUtf16(out);
        if (c != '\\') {
            AppendUtf16(out, NextCodePoint(text, at));
            continue;
        }
        if (++at >= text.size()) return std::nullopt;
        std::optional<char16_t> code;
        if (text[at] == 'x') {
            code = ReadCode(text, ++at, 16, 4);
        } else if (DigitValue(text[at], 8) >= 0) {
            code = ReadCode(text, at, 8, 3);
        } else {
            code = ControlCharacter(text[at++]);
        }
        if (!code) return std::nullopt;
        out += *code;
    }
    return std::nullopt;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The entry of `folder` named `name`, found as Windows finds it: the exact
// name first, else one that differs only in case.
std::optional<std::filesystem::path> Entry(const std::filesystem::path& folder,
                                           const std::string& name) {
    std::error_code error;
    std::filesystem::path exact = folder / engine::PathFromUtf8(name);
    if (std::filesystem::exists(exact, error)) return exact;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        if (SameIgnoringCase(Utf8(entries->path().filename()), name)) return entries->path();
    }
    return std::nullopt;
}

}  // namespace

std::string PrefixFromEnvironment() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && *prefix != '\0') return prefix;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.wine";
    return {};
}

std::optional<std::string> DefaultValue(std::string_view userReg, std::string_view key) {
    bool inKey = false;
    while (!userReg.empty()) {
        const std::size_t end = userReg.find('\n');
        std::string_view line = userReg.substr(0, end);
        userReg.remove_prefix(end == std::string_view::npos ? userReg.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (line.starts_with('[')) {
            const std::optional<std::string> name = Unescape(line.substr(1), ']');
            inKey = name && SameIgnoringCase(*name, key);
            continue;
        }
        if (!inKey || !line.starts_with("@=")) continue;
        std::string_view value = line.substr(2);
        if (value.starts_with("str(2):")) value.remove_prefix(7);  // REG_EXPAND_SZ
        if (!value.starts_with('"')) return std::nullopt;          // not a string
        return Unescape(value.substr(1), '"');
    }
    return std::nullopt;
}

std::optional<std::string> MapWindowsPath(const std::string& prefix, std::string_view windowsPath) {
    const bool drivePath = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                           AsciiLower(windowsPath[0]) >= 'a' && AsciiLower(windowsPath[0]) <= 'z';
    // "C:x" is relative to the drive's current folder, which has no meaning here.
    if (!drivePath || (windowsPath.size() > 2 && !IsSeparator(windowsPath[2]))) return std::nullopt;

    std::error_code error;
    const std::string drive{AsciiLower(windowsPath[0]), ':'};
    std::filesystem::path folder =
        std::filesystem::canonical(engine::PathFromUtf8(prefix) / "dosdevices" / drive, error);
    if (error) return std::nullopt;

    // Windows takes "." and ".." away from the path before it looks anything up,
    // and never goes above the drive.
    std::vector<std::string> parts;
    for (std::string_view rest = windowsPath.substr(2); !rest.empty();) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string_view part = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
    }
    for (const std::string& part : parts) {
        std::optional<std::filesystem::path> next = Entry(folder, part);
        if (!next) return std::nullopt;
        folder = std::move(*next);
    }
    if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
    return Utf8(folder);
}

std::optional<std::string> GameFolderIn(const std::string& prefix, std::string_view key) {
    if (prefix.empty()) return std::nullopt;
    std::ifstream file(engine::PathFromUtf8(prefix) / "user.reg", std::ios::binary);
    if (!file) return std::nullopt;
    const std::string userReg{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    const std::optional<std::string> value = UsableFolder(DefaultValue(userReg, key));
    if (!value) return std::nullopt;
    return MapWindowsPath(prefix, *value);
}

}  // namespace wine_registry

}  // namespace editor
