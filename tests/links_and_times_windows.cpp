// Modification times and links in the tests, with the Windows calls: a
// symbolic link through CreateSymbolicLinkW (under Wine, Wine's own kind of
// link), a junction through its reparse point set on an empty folder, as
// mklink /J does.
#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/save_file.h"
#include "engine/save_file_windows.h"
#include "tests/engine_test_support.h"

namespace testing_support {

namespace {

// The mount point reparse buffer, which mingw's headers do not declare.
struct MountPointBuffer {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    WCHAR PathBuffer[1];
};

std::string MakeJunction(const std::filesystem::path& target, const std::filesystem::path& at) {
    if (!std::filesystem::create_directory(at)) return "no folder to make the junction of";
    const HANDLE folder =
        CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return "the junction's folder does not open";
    const std::wstring print = std::filesystem::absolute(target).wstring();
    const std::wstring substitute = L"\\??\\" + print;
    const std::size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(WCHAR);
    std::vector<std::byte> buffer(offsetof(MountPointBuffer, PathBuffer) + names);
    auto* mount = reinterpret_cast<MountPointBuffer*>(buffer.data());
    mount->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    mount->ReparseDataLength =
        static_cast<WORD>(buffer.size() - offsetof(MountPointBuffer, SubstituteNameOffset));
    mount->SubstituteNameOffset = 0;
    mount->SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
    mount->PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
    mount->PrintNameLength = static_cast<WORD>(print.size() * sizeof(WCHAR));
    std::memcpy(mount->PathBuffer, substitute.c_str(), (substitute.size() + 1) * sizeof(WCHAR));
    std::memcpy(mount->PathBuffer + substitute.size() + 1, print.c_str(),
                (print.size() + 1) * sizeof(WCHAR));
    DWORD returned = 0;
    const bool set =
        DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    const DWORD error = GetLastError();
    CloseHandle(folder);
    if (set) return "";
    std::filesystem::remove(at);
    // Wine 8 answers ERROR_NOT_SUPPORTED, and its mklink /J fails the same way.
    return "FSCTL_SET_REPARSE_POINT refused with error " + std::to_string(error) +
           " (Wine 8 makes no junctions)";
}

bool Stands(const std::filesystem::path& at) {
    return GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine 8's CreateSymbolicLinkW answers success and makes nothing; the links
// Wine shows (as folders with the reparse-point mark) are the Unix system's.
// Wine starts a Unix program as any other: ln -s makes one.
std::string MakeUnixLink(const std::filesystem::path& target, const std::filesystem::path& at) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return "CreateSymbolicLinkW made no link, and this is not Wine";
    const auto wide = [unixName](const std::filesystem::path& path) {
        char* name = unixName(std::filesystem::absolute(path).c_str());
        if (name == nullptr) return std::wstring();
        const std::string utf8 = name;
        HeapFree(GetProcessHeap(), 0, name);
        return engine::PathFromUtf8(utf8).wstring();
    };
    std::wstring command = L"ln -s \"" + wide(target) + L"\" \"" + wide(at) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION ln{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &ln)) {
        return "ln did not start";
    }
    WaitForSingleObject(ln.hProcess, INFINITE);
    CloseHandle(ln.hProcess);
    CloseHandle(ln.hThread);
    // Wine does not wait for a Unix program to end: the link shows when ln is done.
    for (int wait = 0; wait < 1000 && !Stands(at); ++wait)
        Sleep(10);
    return Stands(at) ? "" : "ln -s made no link";
}

std::string MakeSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& at) {
    constexpr DWORD Unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (CreateSymbolicLinkW(at.c_str(), std::filesystem::absolute(target).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | Unprivileged) != 0 &&
        Stands(at)) {
        return "";
    }
    return MakeUnixLink(target, at);
}

}  // namespace

void SetModifiedAgo(const std::filesystem::path& path, std::chrono::minutes age) {
    const HANDLE file =
        CreateFileW(engine::SystemPath(Utf8(path)).c_str(), FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER then{};
    then.LowPart = now.dwLowDateTime;
    then.HighPart = now.dwHighDateTime;
    then.QuadPart -= static_cast<ULONGLONG>(std::chrono::seconds{age}.count()) * 10'000'000u;
    const FILETIME written{then.LowPart, then.HighPart};
    const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    ASSERT_TRUE(set) << Utf8(path);
}

std::vector<FolderLinkKind> FolderLinkKinds() {
    return {{"symbolic link", MakeSymbolicLink}, {"junction", MakeJunction}};
}

}  // namespace testing_support
