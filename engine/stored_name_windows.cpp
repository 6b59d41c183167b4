#include "engine/stored_name.h"

#include <windows.h>

#include "engine/save_file.h"
#include "engine/save_file_windows.h"

namespace engine {

std::string StoredFileName(const std::string& utf8Path) {
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    const std::filesystem::path given = path.filename();
    // A pattern would find some other file.
    if (given.native().find_first_of(L"*?") != std::wstring::npos) return Utf8FromPath(given);
    WIN32_FIND_DATAW found{};
    // Long paths too, as the file layer reaches them.
    const HANDLE search = FindFirstFileW(SystemPath(utf8Path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Utf8FromPath(given);
    FindClose(search);
    return Utf8FromPath(std::filesystem::path(found.cFileName));
}

}  // namespace engine
