#include "engine/system_error.h"

#include <cerrno>

#include "engine/messages.h"

#ifdef _WIN32
#include "engine/windows_api.h"
#endif

namespace engine {

namespace {

using namespace messages::causes;

struct Cause {
    int Code;
    const char* Text;
};

#ifdef _WIN32
// Not in every SDK's headers.
constexpr int DiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

constexpr Cause Causes[] = {
    {ERROR_DISK_FULL, DiskFull},
    {ERROR_HANDLE_DISK_FULL, DiskFull},
    {DiskQuotaExceeded, OverQuota},
    {ERROR_WRITE_PROTECT, ReadOnly},
    {ERROR_ACCESS_DENIED, NoPermission},
    {ERROR_SHARING_VIOLATION, HeldByAnotherProgram},
    {ERROR_LOCK_VIOLATION, HeldByAnotherProgram},
    {ERROR_FILENAME_EXCED_RANGE, PathTooLong},
    {FolderNotSupported, IsAFolder},
    {ERROR_FILE_NOT_FOUND, NotFound},
    {ERROR_PATH_NOT_FOUND, NotFound},
    {ERROR_ALREADY_EXISTS, AlreadyExists},
    {ERROR_FILE_EXISTS, AlreadyExists},
    {ERROR_IO_DEVICE, InputOutput},
    {ERROR_CRC, InputOutput},
};

// The system's own words, in the user's language.
std::string SystemText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text != nullptr ? text : L"", length);
    if (text != nullptr) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                            bytes, nullptr, nullptr);
    }
    return utf8;
}
#else
// Japanese whatever the locale: strerror would answer in the locale's language.
constexpr Cause Causes[] = {
    {ENOSPC, DiskFull},
    {EDQUOT, OverQuota},
    {EROFS, ReadOnly},
    {EACCES, NoPermission},
    {EPERM, NoPermission},
    {ETXTBSY, HeldByAnotherProgram},
    {EBUSY, HeldByAnotherProgram},
    {ENAMETOOLONG, PathTooLong},
    {EIO, InputOutput},
    {ENOENT, NotFound},
    {ENOTDIR, NotAFolder},
    {EISDIR, IsAFolder},
    {EEXIST, AlreadyExists},
    {ELOOP, TooManyLinks},
    {EMLINK, TooManyLinks},
    {EMFILE, TooManyOpenFiles},
    {ENFILE, TooManyOpenFiles},
    {EFBIG, FileTooLarge},
    {ENOMEM, OutOfMemory},
};

std::string SystemText(int /*code*/) {
    return {};
}
#endif

}  // namespace

SystemError LastSystemError() {
#ifdef _WIN32
    return {static_cast<int>(GetLastError())};
#else
    return {errno};
#endif
}

std::string CauseText(SystemError error) {
    if (error.Code == 0) return {};
    for (const Cause& cause : Causes) {
        if (cause.Code == error.Code) return cause.Text;
    }
    std::string text = SystemText(error.Code);
    if (!text.empty()) return text;
    return std::string(Unknown) + "（" + std::to_string(error.Code) + "）";
}

std::string WithCause(const std::string& text, SystemError error) {
    const std::string cause = CauseText(error);
    return cause.empty() ? text : text + "\n" + cause;
}

}  // namespace engine
