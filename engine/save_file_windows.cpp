// The save file on Windows: a handle, reads and writes at explicit offsets,
// unbuffered, so a count is what reached the system.
#include <algorithm>
#include <limits>

#include "engine/save_file.h"
#include "engine/save_file_names.h"
#include "engine/save_file_windows.h"
#include "engine/system_calls.h"

namespace engine {

namespace system_calls {

const Table& System() {
    static const Table calls{&::ReadFile, &::WriteFile, &::FlushFileBuffers, &::CloseHandle};
    return calls;
}

Table& Current() {
    static Table calls = System();
    return calls;
}

}  // namespace system_calls

namespace {

using system_calls::Current;

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Closes a Windows handle when it leaves scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        if (!IsValid()) return false;
        const bool closed = Current().CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Paths this long reach the file system only with the \\?\ prefix, which
// takes a full path with nothing left to resolve.
constexpr std::size_t LongPathFrom = MAX_PATH - 12;

std::wstring SystemPath(const std::wstring& path) {
    if (path.starts_with(LR"(\\?\)") || path.starts_with(LR"(\\.\)")) return path;
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    if (full.size() < LongPathFrom) return path;
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)")) return full;
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

// Repeats positioned transfers until all is done, the file ends or one fails.
template <class Step>
std::size_t TransferAll(std::int64_t offset, std::size_t count, Step step) {
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(count - done, std::numeric_limits<DWORD>::max()));
        OVERLAPPED at{};
        const auto position = static_cast<std::uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD moved = 0;
        if (!step(done, chunk, &moved, &at) || moved == 0) break;
        done += moved;
    }
    return done;
}

std::size_t WriteAllAt(HANDLE file, std::int64_t offset, const std::uint8_t* from,
                       std::size_t count) {
    return TransferAll(offset, count,
                       [&](std::size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
                           return Current().WriteFile(file, from + done, chunk, moved, at) != 0;
                       });
}

}  // namespace

std::wstring SystemPath(const std::string& utf8Path) {
    return SystemPath(PathFromUtf8(utf8Path).wstring());
}

void IgnoreFileSizeSignal() {
    // Windows has neither the signal nor such a limit. Under Wine a file-size
    // limit (ulimit -f) ends the program with SIGXFSZ at the write, which no
    // Windows program can ignore; started with the signal already ignored,
    // Wine inherits that and the write fails instead.
}

namespace {

HANDLE OpenSaveFile(const std::wstring& path, DWORD sharing) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Every way, so that a game holding its save, or replacing it by a rename, is not stopped.
constexpr DWORD FullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

SaveFile::SaveFile(const std::string& utf8Path, FileSharing sharing) {
    // Read and write, an existing file only, never truncated.
    const std::wstring path = SystemPath(utf8Path);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (sharing == FileSharing::DenyOtherWriters) {
        // Readers only: no writer, and no rename over the file, while this one writes.
        file = OpenSaveFile(path, FILE_SHARE_READ);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) {
            return;
        }
    }
    if (file == INVALID_HANDLE_VALUE) file = OpenSaveFile(path, FullSharing);
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

SaveFile::~SaveFile() {
    Close();
}

bool SaveFile::IsOpen() const {
    return Native(handle_) != INVALID_HANDLE_VALUE;
}

std::optional<FileStatus> SaveFile::Status() {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(Native(handle_), &information)) return std::nullopt;
    const std::uint64_t length =
        (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    return FileStatus{
        {information.dwVolumeSerialNumber,
         (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow},
        static_cast<std::int64_t>(std::min<std::uint64_t>(
            length, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))};
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    return TransferAll(
        offset, count, [&](std::size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
            return Current().ReadFile(Native(handle_), into + done, chunk, moved, at) != 0;
        });
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    return WriteAllAt(Native(handle_), offset, from, count);
}

bool SaveFile::Flush() {
    return Current().FlushFileBuffers(Native(handle_)) != 0;
}

bool SaveFile::Close() {
    if (!IsOpen()) return false;
    const bool closed = Current().CloseHandle(Native(handle_)) != 0;
    handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    return closed;
}

namespace {

constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool WriteFileReplacing(const std::uint8_t* bytes, std::size_t count, const std::string& toUtf8) {
    const std::wstring target = SystemPath(toUtf8);
    const DWORD standing = GetFileAttributesW(target.c_str());
    if (standing != INVALID_FILE_ATTRIBUTES && (standing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;  // a folder is not a file to replace
    }
    const std::size_t separator = target.find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const std::wstring temporary =
            SystemPath(folder + PathFromUtf8(NewTemporaryName()).wstring());
        Handle copy(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!copy.IsValid()) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        bool written = WriteAllAt(copy.Get(), 0, bytes, count) == count &&
                       Current().FlushFileBuffers(copy.Get()) != 0;
        written = copy.Close() && written;  // closed in any case: an open file cannot be deleted
        // One step: whatever stood at the name is replaced as a name.
        if (written && MoveFileExW(temporary.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            // The file keeps the marks of the one it replaced.
            if (standing != INVALID_FILE_ATTRIBUTES) {
                SetFileAttributesW(target.c_str(), standing & KeptAttributes);
            }
            return true;
        }
        DeleteFileW(temporary.c_str());
        return false;
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& utf8Path,
                                                       std::int64_t maxLength) {
    Handle file(CreateFileW(SystemPath(utf8Path).c_str(), GENERIC_READ, FullSharing, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > maxLength) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    const std::size_t read = TransferAll(
        0, bytes.size(), [&](std::size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
            return Current().ReadFile(file.Get(), bytes.data() + done, chunk, moved, at) != 0;
        });
    if (read != bytes.size()) return std::nullopt;
    return bytes;
}

bool CanBeReplaced(const std::string& utf8Path) {
    // A program that holds the file without delete sharing keeps a rename off it.
    Handle file(CreateFileW(SystemPath(utf8Path).c_str(), DELETE, FullSharing, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() || GetLastError() != ERROR_SHARING_VIOLATION;
}

void RemoveLeftoverTemporaries(const std::string& folderUtf8) {
    std::wstring folder = PathFromUtf8(folderUtf8).wstring();
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW(SystemPath(folder + L"*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        // Only a plain file: the editor never makes a link or folder of that name.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0 ||
            !IsTemporaryName(Utf8FromPath(std::filesystem::path(found.cFileName)))) {
            continue;
        }
        DeleteFileW(SystemPath(folder + found.cFileName).c_str());
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
}

}  // namespace engine
