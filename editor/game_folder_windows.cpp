// On Windows the folder is the default value of the game's key in the registry.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "editor/game_folder.h"
#include "editor/text_encoding.h"

namespace editor {
namespace {

std::optional<std::string> Expanded(const std::string& folder) {
    const std::wstring stored = Wide(folder);
    const DWORD needed = ExpandEnvironmentStringsW(stored.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::vector<wchar_t> expanded(needed);
    const DWORD written = ExpandEnvironmentStringsW(stored.c_str(), expanded.data(), needed);
    if (written == 0 || written > needed) return std::nullopt;
    const std::string text = Utf8(expanded.data());
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> GameFolderAt(std::string_view key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_QUERY_VALUE, &handle) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One wide character per byte of the 260-byte buffer: whatever fits that
    // buffer in code page 932, its zero included, fits here as UTF-16.
    wchar_t buffer[GameFolderBufferBytes];
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    const LONG result =
        RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;

    // Only the bytes the query wrote are read: a value stored without its
    // terminating zero ends where its data ends. UsableFolder cuts at the zero.
    const std::wstring_view stored(buffer, std::min<DWORD>(size, sizeof buffer) / sizeof buffer[0]);
    std::optional<std::string> folder = UsableFolder(Utf8(stored));
    // The length rule is the stored value's: that is what the 260-byte buffer
    // holds. The expanded path is only handed on to the open dialog.
    if (!folder || type != REG_EXPAND_SZ) return folder;
    return Expanded(*folder);
}

}  // namespace editor
