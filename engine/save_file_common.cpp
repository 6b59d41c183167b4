// What both platforms' file layers share: UTF-8 paths, the temporaries' names,
// the list of those being written, and their clean-up.
#include <algorithm>
#include <array>
#include <atomic>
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

std::string TemporaryNameFor(std::string_view key) {
    // FNV-1a: the same digits for the same key on every platform and run.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    std::string name(TemporaryPrefixes[0]);
    for (std::size_t i = 0; i < RandomDigits; ++i, hash >>= 4)
        name += Hex[hash & 15];
    name += TemporarySuffix;
    return name;
}

// ---- Temporaries being written ----------------------------------------------

namespace {

// A slot's name is read by a signal's handler, possibly on another thread:
// fixed storage, never freed, taken and given back by one atomic step.
enum SlotState : int { Free, Filling, Listed, Removing };
constexpr std::size_t ListedSlots = 4;
constexpr std::size_t NameCapacity = 32768;  // a Windows long path, with its end

struct Slot {
    std::atomic<int> State{Free};
    SystemName::value_type Name[NameCapacity];
};
static_assert(std::atomic<int>::is_always_lock_free);
Slot Slots[ListedSlots];

bool Take(std::atomic<int>& state, int from, int to) {
    return state.compare_exchange_strong(from, to);
}

}  // namespace

LiveTemporary::LiveTemporary(const SystemName& name) : name_(name) {
    RemoveTemporariesOnEndingSignals();
    if (name.size() >= NameCapacity) return;
    for (std::size_t i = 0; i < ListedSlots; ++i) {
        Slot& slot = Slots[i];
        if (!Take(slot.State, Free, Filling)) continue;
        std::copy(name.begin(), name.end(), slot.Name);
        slot.Name[name.size()] = 0;
        slot.State = Listed;
        slot_ = static_cast<int>(i);
        return;
    }
}

LiveTemporary::~LiveTemporary() {
    const bool gone = renamed_ || RemoveTemporaryNamed(name_.c_str());
    // A handler that took the slot is ending the process: it is never given back.
    if (gone && slot_ >= 0) Take(Slots[slot_].State, Listed, Free);
}

void RemoveListedTemporaries() {
    for (Slot& slot : Slots) {
        if (Take(slot.State, Listed, Removing)) RemoveTemporaryNamed(slot.Name);
    }
}

void RemoveLiveTemporaries() {
    for (Slot& slot : Slots) {
        if (slot.State == Listed && RemoveTemporaryNamed(slot.Name)) {
            Take(slot.State, Listed, Free);
        }
    }
}

bool IsLeftover(std::chrono::system_clock::time_point modified) {
    return std::chrono::system_clock::now() - modified > LeftoverAge;
}

void RemoveLeftoverTemporaries(const std::string& folderUtf8) {
    const std::optional<std::vector<FolderEntry>> entries = ListFolder(folderUtf8);
    if (!entries) return;
    const std::filesystem::path folder = PathFromUtf8(folderUtf8);
    for (const FolderEntry& entry : *entries) {
        // Only a plain file: the editor never makes a link or folder of that name.
        if (entry.Kind == EntryKind::File && IsTemporaryName(entry.Name) &&
            IsLeftover(entry.Modified)) {
            RemovePlainFile(Utf8FromPath(folder / PathFromUtf8(entry.Name)));
        }
    }
}

}  // namespace engine
