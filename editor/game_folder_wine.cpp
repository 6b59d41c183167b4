// Elsewhere than Windows the game runs under Wine, whose registry is the
// prefix's user.reg: $WINEPREFIX's first, then the most recently used of the
// prefixes the launchers keep.
#include "editor/game_folder_wine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "editor/game_folder.h"
#include "editor/text_encoding.h"
#include "engine/save_file.h"

namespace editor {

namespace wine_prefixes {
namespace {

// A libraryfolders.vdf or a Lutris game configuration is a few kilobytes.
constexpr std::size_t LauncherFileMaxBytes = 1 << 20;

// Deeper than any libraryfolders.vdf nests: a text that goes on is not one.
constexpr int VdfMaxDepth = 64;

std::string_view TextOf(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::vector<std::uint8_t>> ReadLauncherFile(const std::string& path) {
    return engine::ReadSmallFile(path, LauncherFileMaxBytes);
}

// An absolute folder from an environment variable; empty otherwise.
std::string AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : std::string();
}

// The real path of a folder that exists; empty otherwise.
std::string RealFolder(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real =
        std::filesystem::canonical(engine::PathFromUtf8(path), error);
    if (error || !std::filesystem::is_directory(real, error)) return {};
    return engine::Utf8FromPath(real);
}

void AddOnce(std::vector<std::string>& to, std::string item) {
    if (!item.empty() && std::find(to.begin(), to.end(), item) == to.end()) {
        to.push_back(std::move(item));
    }
}

// The paths of the folders (or links) in a folder; none when it cannot be listed.
std::vector<std::string> Subfolders(const std::string& folder) {
    std::vector<std::string> paths;
    const std::string real = RealFolder(folder);
    if (real.empty()) return paths;
    if (const std::optional<std::vector<engine::FolderEntry>> entries = engine::ListFolder(real)) {
        for (const engine::FolderEntry& entry : *entries) {
            if (entry.Kind == engine::EntryKind::Folder || entry.Kind == engine::EntryKind::Link) {
                paths.push_back(real + "/" + entry.Name);
            }
        }
    }
    return paths;
}

// ---- Valve's KeyValues text ---------------------------------------------

struct VdfToken {
    enum Kind { Text, Open, Close } Is = Text;
    std::string Value;
};

bool IsVdfSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Quoted and bare strings, braces; comments and conditions such as [$LINUX]
// are left out. None when a quoted string never ends.
std::optional<std::vector<VdfToken>> VdfTokens(std::string_view text) {
    std::vector<VdfToken> tokens;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (IsVdfSpace(c)) {
            ++at;
        } else if (text.substr(at).starts_with("//")) {
            at = std::min(text.find('\n', at), text.size());
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? VdfToken::Open : VdfToken::Close, {}});
            ++at;
        } else if (c == '"') {
            std::string value;
            for (++at;; ++at) {
                if (at >= text.size()) return std::nullopt;
                if (text[at] == '"') break;
                if (text[at] == '\\' && at + 1 < text.size()) {
                    const char escaped = text[++at];
                    if (escaped == 'n') {
                        value += '\n';
                    } else if (escaped == 't') {
                        value += '\t';
                    } else if (escaped == '\\' || escaped == '"') {
                        value += escaped;
                    } else {
                        value += '\\';
                        value += escaped;
                    }
                } else {
                    value += text[at];
                }
            }
            ++at;
            tokens.push_back({VdfToken::Text, std::move(value)});
        } else {
            const std::size_t from = at;
            while (at < text.size() && !IsVdfSpace(text[at]) && text[at] != '"' &&
                   text[at] != '{' && text[at] != '}') {
                ++at;
            }
            const std::string_view bare = text.substr(from, at - from);
            if (!(bare.starts_with('[') && bare.ends_with(']'))) {
                tokens.push_back({VdfToken::Text, std::string(bare)});
            }
        }
    }
    return tokens;
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- A Lutris game configuration -------------------------------------------

struct YamlLine {
    std::size_t Indent = 0;
    std::string_view Text;  // after the indentation, without the line's end
};

// Blank lines and comment lines carry nothing.
bool IsBlank(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos || text[first] == '#';
}

std::vector<YamlLine> YamlLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<YamlLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        lines.push_back({indent, line.substr(indent)});
    }
    return lines;
}

std::string_view TrimmedRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimmedLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// The value after "key:" when the line is that key's; none otherwise.
std::optional<std::string_view> ValueOfKey(std::string_view line, std::string_view key) {
    if (!line.starts_with(key)) return std::nullopt;
    line.remove_prefix(key.size());
    if (!line.starts_with(':')) return std::nullopt;
    line.remove_prefix(1);
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') return std::nullopt;
    return TrimmedLeft(line);
}

void AppendCodePoint(std::u16string& out, char32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// The code point of `digits` hex digits at text[at], moving `at` past them.
std::optional<char32_t> HexCode(std::string_view text, std::size_t& at, int digits) {
    char32_t code = 0;
    for (int i = 0; i < digits; ++i, ++at) {
        if (at >= text.size()) return std::nullopt;
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        code = code * 16 + static_cast<char32_t>(digit);
    }
    if (code > 0x10FFFF) return std::nullopt;
    return code;
}

// A double-quoted escape, text[at] being the character after the backslash.
std::optional<char32_t> YamlEscape(std::string_view text, std::size_t& at) {
    const char c = text[at++];
    switch (c) {
        case '0':
            return 0;
        case 'a':
            return 0x07;
        case 'b':
            return 0x08;
        case 't':
        case '\t':
            return 0x09;
        case 'n':
            return 0x0A;
        case 'v':
            return 0x0B;
        case 'f':
            return 0x0C;
        case 'r':
            return 0x0D;
        case 'e':
            return 0x1B;
        case ' ':
        case '"':
        case '/':
        case '\\':
            return static_cast<char32_t>(c);
        case 'N':
            return 0x85;
        case '_':
            return 0xA0;
        case 'L':
            return 0x2028;
        case 'P':
            return 0x2029;
        case 'x':
            return HexCode(text, at, 2);
        case 'u':
            return HexCode(text, at, 4);
        case 'U':
            return HexCode(text, at, 8);
        default:
            return std::nullopt;
    }
}

// A quoted scalar from lines[first] on, `text` starting with its quote.
// Line breaks fold as YAML folds them: one into a space, each further one
// kept; in double quotes a backslash at a line's end joins the lines.
std::optional<std::string> QuotedScalar(const std::vector<YamlLine>& lines, std::size_t first,
                                        std::string_view text) {
    const char quote = text.front();
    std::string_view piece = text.substr(1);
    std::u16string out;
    for (std::size_t line = first;;) {
        std::size_t escapedEnd = out.size();  // what an escape wrote is not trimmed
        bool joined = false;
        for (std::size_t at = 0; at < piece.size() && !joined;) {
            const char c = piece[at];
            if (c == quote && quote == '\'' && at + 1 < piece.size() && piece[at + 1] == '\'') {
                out += u'\'';
                at += 2;
            } else if (c == quote) {
                const std::string_view after = TrimmedLeft(piece.substr(at + 1));
                if (!after.empty() && after.front() != '#') return std::nullopt;
                return Utf8FromUtf16(out);
            } else if (c == '\\' && quote == '"') {
                joined = ++at == piece.size();
                if (joined) break;
                const std::optional<char32_t> code = YamlEscape(piece, at);
                if (!code) return std::nullopt;
                AppendCodePoint(out, *code);
                escapedEnd = out.size();
            } else {
                const std::size_t from = at;
                NextCodePoint(piece, at);
                out += Utf16FromUtf8(piece.substr(from, at - from));
            }
        }
        if (!joined) {
            while (out.size() > escapedEnd && (out.back() == u' ' || out.back() == u'\t'))
                out.pop_back();
        }
        std::size_t emptyLines = 0;
        for (++line; line < lines.size() && TrimmedLeft(lines[line].Text).empty(); ++line)
            ++emptyLines;
        if (line >= lines.size()) return std::nullopt;
        if (emptyLines > 0) {
            out.append(emptyLines, u'\n');
        } else if (!joined) {
            out += u' ';
        }
        piece = TrimmedLeft(lines[line].Text);
    }
}

// A plain scalar: the rest of its first line, folded with the lines indented
// deeper than `keyIndent` that follow it.
std::optional<std::string> PlainScalar(const std::vector<YamlLine>& lines, std::size_t first,
                                       std::string_view text, std::size_t keyIndent) {
    std::string out;
    for (std::size_t line = first;;) {
        if (const std::size_t comment = text.find(" #"); comment != std::string_view::npos) {
            text = text.substr(0, comment);
        }
        text = TrimmedRight(TrimmedLeft(text));
        if (text.starts_with('#')) text = {};
        // "a: b" inside a plain value is a mapping YAML does not allow here.
        if (text.find(": ") != std::string_view::npos || text.ends_with(':')) return std::nullopt;
        if (!text.empty()) {
            if (!out.empty()) out += ' ';
            out += text;
        }
        if (++line >= lines.size()) break;
        const YamlLine& next = lines[line];
        if (next.Text.empty()) continue;
        if (next.Indent <= keyIndent || next.Text.front() == '#') break;
        text = next.Text;
    }
    return out;
}

// The value of the entry `key` among the children of the top-level `parent`.
std::optional<std::string> NestedValue(std::string_view yaml, std::string_view parent,
                                       std::string_view key) {
    const std::vector<YamlLine> lines = YamlLines(yaml);
    std::size_t at = 0;
    for (; at < lines.size(); ++at) {
        const std::optional<std::string_view> value = ValueOfKey(lines[at].Text, parent);
        if (lines[at].Indent == 0 && value && IsBlank(*value)) break;
    }
    std::optional<std::size_t> childIndent;
    for (++at; at < lines.size(); ++at) {
        const YamlLine& line = lines[at];
        if (IsBlank(line.Text)) continue;
        if (line.Indent == 0) break;
        if (!childIndent) childIndent = line.Indent;
        if (line.Indent != *childIndent) continue;
        const std::optional<std::string_view> value = ValueOfKey(line.Text, key);
        if (!value) continue;
        if (value->starts_with('"') || value->starts_with('\'')) {
            return QuotedScalar(lines, at, *value);
        }
        // Block scalars, anchors, aliases, tags and flow collections are not
        // what Lutris writes for a path.
        if (!value->empty() &&
            std::string_view("|>&*!{[@`%").find(value->front()) != std::string_view::npos) {
            return std::nullopt;
        }
        return PlainScalar(lines, at, *value, line.Indent);
    }
    return std::nullopt;
}

// A prefix Lutris names, "~" being the home folder; empty when it is not absolute.
std::string ExpandedHome(const std::string& path, const std::string& home) {
    if (path == "~" || path.starts_with("~/")) return home + path.substr(1);
    return path.starts_with('/') ? path : std::string();
}

void AddSteamPrefixes(const Homes& homes, std::vector<std::string>& prefixes) {
    std::vector<std::string> libraries;
    for (const std::string& root :
         {homes.Home + "/.steam/steam", homes.DataHome + "/Steam",
          homes.Home + "/.local/share/Steam",
          homes.Home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        const std::string real = RealFolder(root);
        if (real.empty()) continue;
        // The root is a library, whether or not its list says so.
        AddOnce(libraries, real);
        const std::optional<std::vector<std::uint8_t>> vdf =
            ReadLauncherFile(real + "/steamapps/libraryfolders.vdf");
        if (!vdf) continue;
        if (const std::optional<std::vector<std::string>> listed =
                SteamLibraryFolders(TextOf(*vdf))) {
            for (const std::string& library : *listed) {
                if (library.starts_with('/')) AddOnce(libraries, RealFolder(library));
            }
        }
    }
    for (const std::string& library : libraries) {
        for (const std::string& game : Subfolders(library + "/steamapps/compatdata")) {
            prefixes.push_back(game + "/pfx");
        }
    }
}

void AddLutrisPrefixes(const Homes& homes, std::vector<std::string>& prefixes) {
    for (const std::string& folder :
         {homes.ConfigHome + "/lutris/games", homes.DataHome + "/lutris/games"}) {
        const std::string real = RealFolder(folder);
        if (real.empty()) continue;
        const std::optional<std::vector<engine::FolderEntry>> entries = engine::ListFolder(real);
        if (!entries) continue;
        for (const engine::FolderEntry& entry : *entries) {
            if (entry.Kind != engine::EntryKind::File ||
                !(entry.Name.ends_with(".yml") || entry.Name.ends_with(".yaml"))) {
                continue;
            }
            const std::optional<std::vector<std::uint8_t>> yaml =
                ReadLauncherFile(real + "/" + entry.Name);
            if (!yaml) continue;
            if (const std::optional<std::string> prefix = LutrisPrefix(TextOf(*yaml))) {
                prefixes.push_back(ExpandedHome(*prefix, homes.Home));
            }
        }
    }
    // Where Lutris puts a game's prefix unless told otherwise.
    for (std::string& game : Subfolders(homes.Home + "/Games"))
        prefixes.push_back(std::move(game));
}

void AddBottlesPrefixes(const Homes& homes, std::vector<std::string>& prefixes) {
    for (const std::string& folder :
         {homes.DataHome + "/bottles/bottles",
          homes.Home + "/.var/app/com.usebottles.bottles/data/bottles/bottles"}) {
        for (std::string& bottle : Subfolders(folder))
            prefixes.push_back(std::move(bottle));
    }
}

}  // namespace

std::optional<Homes> HomesFromEnvironment() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    Homes homes{home, AbsoluteFromEnvironment("XDG_DATA_HOME"),
                AbsoluteFromEnvironment("XDG_CONFIG_HOME")};
    if (homes.DataHome.empty()) homes.DataHome = homes.Home + "/.local/share";
    if (homes.ConfigHome.empty()) homes.ConfigHome = homes.Home + "/.config";
    return homes;
}

std::optional<std::vector<std::string>> SteamLibraryFolders(std::string_view vdf) {
    const std::optional<std::vector<VdfToken>> tokens = VdfTokens(vdf);
    if (!tokens || tokens->size() < 2 || (*tokens)[0].Is != VdfToken::Text ||
        (*tokens)[1].Is != VdfToken::Open) {
        return std::nullopt;
    }
    std::vector<std::string> folders;
    std::vector<std::string> keys;  // the keys of the objects we are in, the outermost first
    keys.push_back((*tokens)[0].Value);
    std::size_t at = 2;
    while (!keys.empty()) {
        if (at >= tokens->size()) return std::nullopt;
        const VdfToken& key = (*tokens)[at];
        if (key.Is == VdfToken::Close) {
            keys.pop_back();
            ++at;
            continue;
        }
        if (key.Is != VdfToken::Text || at + 1 >= tokens->size()) return std::nullopt;
        const VdfToken& value = (*tokens)[at + 1];
        at += 2;
        if (value.Is == VdfToken::Close) return std::nullopt;
        if (value.Is == VdfToken::Open) {
            if (keys.size() >= VdfMaxDepth) return std::nullopt;
            keys.push_back(key.Value);
            continue;
        }
        const bool oldForm = keys.size() == 1 && AllDigits(key.Value);
        const bool newForm =
            keys.size() == 2 && AllDigits(keys[1]) && SameIgnoringCase(key.Value, "path");
        if (oldForm || newForm) folders.push_back(value.Value);
    }
    if (at != tokens->size()) return std::nullopt;
    return folders;
}

std::optional<std::string> LutrisPrefix(std::string_view yaml) {
    std::optional<std::string> prefix = NestedValue(yaml, "game", "prefix");
    if (prefix && prefix->empty()) return std::nullopt;
    return prefix;
}

std::vector<std::string> LauncherPrefixes(const Homes& homes) {
    std::vector<std::string> named{homes.Home + "/.wine"};
    AddSteamPrefixes(homes, named);
    AddLutrisPrefixes(homes, named);
    AddBottlesPrefixes(homes, named);
    std::vector<std::string> prefixes;
    for (const std::string& prefix : named)
        AddOnce(prefixes, RealFolder(prefix));
    return prefixes;
}

std::optional<std::string> MostRecentGameFolder(const std::vector<std::string>& prefixes,
                                                std::string_view key) {
    struct Used {
        std::string Prefix;
        std::chrono::system_clock::time_point When;
    };
    std::vector<Used> used;
    for (const std::string& prefix : prefixes) {
        const std::optional<engine::FolderEntry> userReg = engine::EntryAt(prefix + "/user.reg");
        if (userReg && userReg->Kind == engine::EntryKind::File) {
            used.push_back({prefix, userReg->Modified});
        }
    }
    std::stable_sort(used.begin(), used.end(),
                     [](const Used& a, const Used& b) { return a.When > b.When; });
    // Only as many user.reg files are read as it takes to find the game.
    for (const Used& each : used) {
        if (std::optional<std::string> folder = wine_registry::GameFolderIn(each.Prefix, key)) {
            return folder;
        }
    }
    return std::nullopt;
}

}  // namespace wine_prefixes

std::optional<std::string> GameFolderAt(std::string_view key) {
    const char* wineprefix = std::getenv("WINEPREFIX");
    if (wineprefix != nullptr && *wineprefix != '\0') {
        if (std::optional<std::string> folder = wine_registry::GameFolderIn(wineprefix, key)) {
            return folder;
        }
    }
    const std::optional<wine_prefixes::Homes> homes = wine_prefixes::HomesFromEnvironment();
    if (!homes) return std::nullopt;
    return wine_prefixes::MostRecentGameFolder(wine_prefixes::LauncherPrefixes(*homes), key);
}

}  // namespace editor
