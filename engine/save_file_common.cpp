// What both platforms' file layers share: UTF-8 paths and the temporaries' names.
#include <algorithm>
#include <array>
#include <random>

#include "engine/save_file.h"
#include "engine/save_file_names.h"

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

namespace {

constexpr std::string_view Hex = "0123456789abcdef";
constexpr std::size_t RandomDigits = 16;
constexpr std::string_view TemporarySuffix = ".tmp";
// The first is today's name; the second what earlier builds named their
// backup's temporary, left behind by those too.
constexpr std::array<std::string_view, 2> TemporaryPrefixes{".nubiraka-editor-", ".backup-"};

}  // namespace

std::string NewTemporaryName() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::string name(TemporaryPrefixes[0]);
    for (std::uint64_t bits = generator(), i = 0; i < RandomDigits; ++i, bits >>= 4)
        name += Hex[bits & 15];
    name += TemporarySuffix;
    return name;
}

bool IsTemporaryName(std::string_view fileName) {
    return std::any_of(
        TemporaryPrefixes.begin(), TemporaryPrefixes.end(), [fileName](std::string_view prefix) {
            if (fileName.size() != prefix.size() + RandomDigits + TemporarySuffix.size() ||
                !fileName.starts_with(prefix) || !fileName.ends_with(TemporarySuffix)) {
                return false;
            }
            const std::string_view digits = fileName.substr(prefix.size(), RandomDigits);
            return digits.find_first_not_of(Hex) == std::string_view::npos;
        });
}

}  // namespace engine
