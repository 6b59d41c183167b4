#include "editor/game_folder.h"

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "editor/text_encoding.h"
#include "engine/save_file.h"

namespace editor {
namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Only ASCII letters are folded: the game's names are ASCII and Japanese,
// which has no case.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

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

std::optional<std::string> GameFolder() {
    return GameFolderAt(GameRegistryKey);
}

namespace wine_registry {
namespace {

// Larger than any user.reg a prefix holds; a larger file is not read.
constexpr std::size_t UserRegMaxBytes = std::size_t{64} << 20;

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
            const std::size_t from = at;
            NextCodePoint(text, at);
            out += Utf16FromUtf8(text.substr(from, at - from));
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
        if (SameIgnoringCase(engine::Utf8FromPath(entries->path().filename()), name))
            return entries->path();
    }
    return std::nullopt;
}

bool IsAsciiWordCharacter(char c) {
    const char lower = AsciiLower(c);
    return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9');
}

// The longest run of ASCII letters and digits in the key.
std::string_view LongestAsciiWord(std::string_view key) {
    std::string_view longest;
    for (std::size_t at = 0; at < key.size();) {
        std::size_t end = at;
        while (end < key.size() && IsAsciiWordCharacter(key[end]))
            ++end;
        if (end - at > longest.size()) longest = key.substr(at, end - at);
        at = end + 1;
    }
    return longest;
}

// False only when the text cannot hold the key: Wine writes a key's ASCII
// letters and digits as they are, so its longest such word stands in the
// text in some case. Far cheaper than reading every line of a user.reg that
// does not have the game.
bool MayHoldKey(std::string_view text, std::string_view key) {
    const std::string_view word = LongestAsciiWord(key);
    if (word.empty()) return true;
    // Horspool's search, each letter standing for itself in either case.
    std::array<std::size_t, 256> skip;
    skip.fill(word.size());
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        const char lower = AsciiLower(word[i]);
        const char upper =
            lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
        skip[static_cast<unsigned char>(lower)] = skip[static_cast<unsigned char>(upper)] =
            word.size() - 1 - i;
    }
    for (std::size_t at = 0; at + word.size() <= text.size();
         at += skip[static_cast<unsigned char>(text[at + word.size() - 1])]) {
        if (SameIgnoringCase(text.substr(at, word.size()), word)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> DefaultValue(std::string_view userReg, std::string_view key) {
    if (!MayHoldKey(userReg, key)) return std::nullopt;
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
    return engine::Utf8FromPath(folder);
}

std::optional<std::string> GameFolderIn(const std::string& prefix, std::string_view key) {
    if (prefix.empty()) return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> userReg =
        engine::ReadSmallFile(prefix + "/user.reg", UserRegMaxBytes);
    if (!userReg) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(userReg->data()), userReg->size());
    const std::optional<std::string> value = UsableFolder(DefaultValue(text, key));
    if (!value) return std::nullopt;
    return MapWindowsPath(prefix, *value);
}

}  // namespace wine_registry

}  // namespace editor
