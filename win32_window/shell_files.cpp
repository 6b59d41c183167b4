#include "win32_window/shell_files.h"

#include <shellapi.h>

#include "win32_window/system_function.h"
#include "win32_window/wide_text.h"

namespace win32_window {

namespace {

constexpr wchar_t ShellLibrary[] = L"shell32.dll";
constexpr UINT FileCountQuery = 0xFFFFFFFF;

}  // namespace

std::optional<std::string> FirstDroppedFile(HDROP drop) {
    using Query = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
    using Finish = void(WINAPI*)(HDROP);
    static const Query query = SystemFunction<Query>(ShellLibrary, "DragQueryFileW");
    static const Finish finish = SystemFunction<Finish>(ShellLibrary, "DragFinish");
    std::optional<std::string> first;
    if (query != nullptr && query(drop, FileCountQuery, nullptr, 0) > 0) {
        std::wstring name(query(drop, 0, nullptr, 0), L'\0');
        name.resize(query(drop, 0, name.data(), static_cast<UINT>(name.size() + 1)));
        if (!name.empty()) first = Utf8(name);
    }
    if (finish != nullptr) finish(drop);
    return first;
}

std::vector<std::string> ArgumentsAfterProgram(const wchar_t* commandLine) {
    using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
    static const Split split = SystemFunction<Split>(ShellLibrary, "CommandLineToArgvW");
    std::vector<std::string> arguments;
    if (split == nullptr) return arguments;
    int count = 0;
    LPWSTR* words = split(commandLine, &count);
    if (words == nullptr) return arguments;
    for (int index = 1; index < count; ++index)
        arguments.push_back(Utf8(words[index]));
    LocalFree(words);
    return arguments;
}

bool OpenFolderInShell(HWND owner, const std::string& folder) {
    using Execute = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const Execute execute = SystemFunction<Execute>(ShellLibrary, "ShellExecuteW");
    if (execute == nullptr) return false;
    // Values above 32 say it was shown.
    return reinterpret_cast<INT_PTR>(
               execute(owner, L"open", Wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace win32_window
