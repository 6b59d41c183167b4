// The save file on Windows: a handle, reads and writes at explicit offsets,
// unbuffered, so a count is what reached the system.
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/save_file.h"
#include "engine/save_file_names.h"
#include "engine/save_file_windows.h"
#include "engine/system_calls.h"

namespace engine {

namespace system_calls {

const Table& System() {
    static const Table calls{&::ReadFile,      &::WriteFile,        &::FlushFileBuffers,
                             &::CloseHandle,   &::CreateFileW,      &::MoveFileExW,
                             &::FindNextFileW, &::CreateDirectoryW, &::DeleteFileW};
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

// Windows' times count 100 ns from 1601; the system clock counts from 1970.
std::chrono::system_clock::time_point TimeOf(std::int64_t ticks) {
    constexpr std::int64_t From1601To1970 = 116444736000000000;
    return std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>{ticks - From1601To1970})};
}

std::chrono::system_clock::time_point TimeOf(const FILETIME& time) {
    return TimeOf(
        static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime));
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
    void Reset(HANDLE handle) {
        Close();
        handle_ = handle;
    }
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

// Repeats positioned transfers until all is done, the file ends or one
// fails; `error` gets the failed call's cause, none when the file ended.
template <class Step>
std::size_t TransferAll(std::int64_t offset, std::size_t count, SystemError& error, Step step) {
    std::size_t done = 0;
    error = {};
    while (done < count) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(count - done, std::numeric_limits<DWORD>::max()));
        OVERLAPPED at{};
        const auto position = static_cast<std::uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD moved = 0;
        if (!step(done, chunk, &moved, &at)) {
            error = LastSystemError();
            break;
        }
        if (moved == 0) break;
        done += moved;
    }
    return done;
}

std::size_t ReadAllAt(HANDLE file, std::int64_t offset, std::uint8_t* into, std::size_t count,
                      SystemError& error) {
    return TransferAll(offset, count, error,
                       [&](std::size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
                           return Current().ReadFile(file, into + done, chunk, moved, at) != 0;
                       });
}

std::size_t ReadAllAt(HANDLE file, std::int64_t offset, std::uint8_t* into, std::size_t count) {
    SystemError ignored;
    return ReadAllAt(file, offset, into, count, ignored);
}

std::size_t WriteAllAt(HANDLE file, std::int64_t offset, const std::uint8_t* from,
                       std::size_t count, SystemError& error) {
    return TransferAll(offset, count, error,
                       [&](std::size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
                           return Current().WriteFile(file, from + done, chunk, moved, at) != 0;
                       });
}

// True when the call succeeded; otherwise `error` gets its cause.
bool Succeeded(BOOL answer, SystemError& error) {
    if (answer != 0) return true;
    error = LastSystemError();
    return false;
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

HANDLE OpenSaveFile(const std::wstring& path, DWORD sharing, DWORD access) {
    return Current().CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Every way, so that a game holding its save, or replacing it by a rename, is not stopped.
constexpr DWORD FullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

SaveFile::SaveFile(const std::string& utf8Path, FileSharing sharing, FileAccess access) {
    // An existing file only, never truncated.
    const std::wstring path = SystemPath(utf8Path);
    const DWORD rights =
        access == FileAccess::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (sharing == FileSharing::DenyOtherWriters) {
        // Readers only: no writer, and no rename over the file, while this one writes.
        file = OpenSaveFile(path, FILE_SHARE_READ, rights);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) {
            error_ = LastSystemError();
            return;
        }
    }
    if (file == INVALID_HANDLE_VALUE) file = OpenSaveFile(path, FullSharing, rights);
    if (file == INVALID_HANDLE_VALUE) error_ = LastSystemError();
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
    if (!Succeeded(GetFileInformationByHandle(Native(handle_), &information), error_)) {
        return std::nullopt;
    }
    const std::uint64_t length =
        (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    // The change time, which also moves with a rename or new attributes, has a call of its own.
    FILE_BASIC_INFO basic{};
    const FILETIME written = information.ftLastWriteTime;
    const std::chrono::system_clock::time_point changed =
        GetFileInformationByHandleEx(Native(handle_), FileBasicInfo, &basic, sizeof basic)
            ? TimeOf(basic.ChangeTime.QuadPart)
            : TimeOf(written);
    return FileStatus{
        {information.dwVolumeSerialNumber,
         (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow},
        static_cast<std::int64_t>(std::min<std::uint64_t>(
            length, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))),
        {TimeOf(written), changed}};
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    SystemError error;
    const std::size_t done = ReadAllAt(Native(handle_), offset, into, count, error);
    if (done < count) error_ = error;
    return done;
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    SystemError error;
    const std::size_t done = WriteAllAt(Native(handle_), offset, from, count, error);
    if (done < count) error_ = error;
    return done;
}

bool SaveFile::Flush() {
    return Succeeded(Current().FlushFileBuffers(Native(handle_)), error_);
}

bool SaveFile::Close() {
    if (!IsOpen()) return false;
    ReleaseLease();
    const bool closed = Succeeded(Current().CloseHandle(Native(handle_)), error_);
    handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    return closed;
}

SystemError SaveFile::LastError() const {
    return error_;
}

// Windows has share modes instead: HeldOpenForWriting.
Lease SaveFile::TakeLease(LeaseKind /*kind*/) {
    return Lease::NotHad;
}

void SaveFile::ReleaseLease() {
    leased_ = false;
}

std::chrono::nanoseconds SaveFile::TimeGranularity() {
    // The others (NTFS, ReFS) stamp a change with the system time, which
    // moves once a clock tick.
    std::array<wchar_t, MAX_PATH + 1> system{};
    if (GetVolumeInformationByHandleW(Native(handle_), nullptr, 0, nullptr, nullptr, nullptr,
                                      system.data(), static_cast<DWORD>(system.size()))) {
        const std::wstring_view name = system.data();
        if (name == L"FAT" || name == L"FAT32") return std::chrono::seconds{2};
        if (name == L"exFAT") return std::chrono::milliseconds{10};
    }
    DWORD adjustment = 0;
    DWORD increment = 0;
    BOOL disabled = FALSE;
    if (GetSystemTimeAdjustment(&adjustment, &increment, &disabled) && increment > 0) {
        return std::chrono::nanoseconds{std::int64_t{increment} * 100};
    }
    return std::chrono::milliseconds{16};
}

void IgnoreLeaseBreakSignal() {}

bool HeldOpenForWriting(const std::string& utf8Path) {
    // Refusing to share writing fails only against a handle open for writing.
    Handle probe(CreateFileW(SystemPath(utf8Path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe.IsValid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

void RefuseLeases(bool /*refuse*/) {}

namespace {

constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes the temporary, flushes it and moves it over the target; one try.
// `error` gets a failure's cause.
enum class Replaced { Done, NameTaken, Failed };
Replaced ReplaceThrough(const std::wstring& temporary, const std::wstring& target,
                        const std::uint8_t* bytes, std::size_t count, SystemError& error) {
    Handle copy(Current().CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy.IsValid()) {
        error = LastSystemError();
        return error.Code == ERROR_FILE_EXISTS ? Replaced::NameTaken : Replaced::Failed;
    }
    LiveTemporary live(temporary);
    const DWORD standing = GetFileAttributesW(target.c_str());
    bool written = WriteAllAt(copy.Get(), 0, bytes, count, error) == count &&
                   Succeeded(Current().FlushFileBuffers(copy.Get()), error);
    // Closed in any case: an open file cannot be deleted. Its error counts
    // only where nothing failed before it.
    const bool closed = copy.Close();
    if (written && !closed) error = LastSystemError();
    written = closed && written;
    // One step: whatever stood at the name is replaced as a name.
    if (written &&
        Succeeded(Current().MoveFileExW(temporary.c_str(), target.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
                  error)) {
        live.Renamed();
        // The file keeps the marks of the one it replaced.
        if (standing != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesW(target.c_str(), standing & KeptAttributes);
        }
        return Replaced::Done;
    }
    return Replaced::Failed;
}

// A folder is not a file to replace: its cause, or none.
std::optional<SystemError> NotReplaceable(const std::wstring& target) {
    const DWORD standing = GetFileAttributesW(target.c_str());
    if (standing == INVALID_FILE_ATTRIBUTES || (standing & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::nullopt;
    }
    return SystemError{FolderNotSupported};
}

// The target's folder with its separator, to put a temporary's name after.
std::wstring FolderOf(const std::wstring& target) {
    const std::size_t separator = target.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
}

}  // namespace

FileResult WriteFileReplacing(const std::uint8_t* bytes, std::size_t count,
                              const std::string& toUtf8) {
    const std::wstring target = SystemPath(toUtf8);
    if (const std::optional<SystemError> standing = NotReplaceable(target)) {
        return FileResult::Failure(*standing);
    }
    const std::wstring folder = FolderOf(target);
    SystemError error;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const Replaced replaced =
            ReplaceThrough(SystemPath(folder + PathFromUtf8(NewTemporaryName()).wstring()), target,
                           bytes, count, error);
        if (replaced != Replaced::NameTaken) return {replaced == Replaced::Done, error};
    }
    return FileResult::Failure(error);
}

bool CanBeReplaced(const std::string& utf8Path) {
    // A program that holds the file without delete sharing keeps a rename off it.
    Handle file(Current().CreateFileW(SystemPath(utf8Path).c_str(), DELETE, FullSharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid() || GetLastError() != ERROR_SHARING_VIOLATION;
}

FileResult WriteFileReplacing(const std::uint8_t* bytes, std::size_t count,
                              const std::string& toUtf8, const std::string& temporaryName) {
    const std::wstring target = SystemPath(toUtf8);
    if (const std::optional<SystemError> standing = NotReplaceable(target)) {
        return FileResult::Failure(*standing);
    }
    SystemError error;
    const Replaced replaced =
        ReplaceThrough(SystemPath(FolderOf(target) + PathFromUtf8(temporaryName).wstring()), target,
                       bytes, count, error);
    return {replaced == Replaced::Done, error};
}

namespace {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::uint64_t LengthOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
}

// One buffer for the check's read, kept between restores.
std::vector<std::uint8_t>& CheckBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

// Still the file and the bytes the check names, every byte read again:
// Replaced when it is.
Replacement CheckAgain(HANDLE file, const ReplacementCheck& check, SystemError& error) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!Succeeded(GetFileInformationByHandle(file, &information), error)) {
        return Replacement::Failed;
    }
    if (IdentityOf(information) != check.Identity || LengthOf(information) != check.Holds.size()) {
        return Replacement::Changed;
    }
    // One byte more than the length: a file grown since is not taken for it.
    std::vector<std::uint8_t>& now = CheckBuffer();
    now.resize(check.Holds.size() + 1);
    const std::size_t got = ReadAllAt(file, 0, now.data(), now.size(), error);
    return JudgeCheckRead(check, now, got, [&] {
        return GetFileInformationByHandle(file, &information) &&
               LengthOf(information) != check.Holds.size();
    });
}

// The path the open file is found at, every link followed; empty when the
// system cannot say.
std::wstring FinalPathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
    return {};
}

// The file's access list in a security descriptor, as a new file takes it;
// the owner stays this user, as only a privileged one may give another.
std::vector<std::uint8_t> SecurityOf(HANDLE file) {
    constexpr SECURITY_INFORMATION Kept = DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    GetKernelObjectSecurity(file, Kept, nullptr, 0, &needed);
    std::vector<std::uint8_t> descriptor(needed);
    if (needed == 0 || !GetKernelObjectSecurity(file, Kept, descriptor.data(), needed, &needed)) {
        return {};
    }
    return descriptor;
}

// The new file beside the target, with its marks and security descriptor,
// written and flushed; its path, or none.
std::optional<std::wstring> WriteBeside(const std::wstring& target, DWORD attributes,
                                        std::vector<std::uint8_t>& security,
                                        std::span<const std::uint8_t> bytes, SystemError& error) {
    SECURITY_ATTRIBUTES secured{sizeof(SECURITY_ATTRIBUTES),
                                security.empty() ? nullptr : security.data(), FALSE};
    const DWORD marks =
        (attributes & KeptAttributes) != 0 ? attributes & KeptAttributes : FILE_ATTRIBUTE_NORMAL;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const std::wstring temporary =
            SystemPath(FolderOf(target) + PathFromUtf8(NewTemporaryName()).wstring());
        Handle copy(Current().CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, &secured, CREATE_NEW,
                                          marks, nullptr));
        if (!copy.IsValid()) {
            error = LastSystemError();
            if (error.Code == ERROR_FILE_EXISTS) continue;
            return std::nullopt;
        }
        bool written =
            WriteAllAt(copy.Get(), 0, bytes.data(), bytes.size(), error) == bytes.size() &&
            Succeeded(Current().FlushFileBuffers(copy.Get()), error);
        const bool closed = copy.Close();
        if (written && !closed) error = LastSystemError();
        written = closed && written;
        if (written) return temporary;
        // A read-only mark keeps DeleteFileW off it.
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        Current().DeleteFileW(temporary.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FinalPath(const std::string& utf8Path) {
    // Backup semantics open a folder too.
    Handle file(Current().CreateFileW(SystemPath(utf8Path).c_str(), FILE_READ_ATTRIBUTES,
                                      FullSharing, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsValid()) return std::nullopt;
    const std::wstring path = FinalPathOf(file.Get());
    if (path.empty()) return std::nullopt;
    return Utf8FromPath(std::filesystem::path(path));
}

bool HasOneName(const std::string& utf8Path) {
    Handle file(Current().CreateFileW(SystemPath(utf8Path).c_str(), FILE_READ_ATTRIBUTES,
                                      FullSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return file.IsValid() && GetFileInformationByHandle(file.Get(), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           information.nNumberOfLinks == 1;
}

Replacement ReplaceIfUnchanged(const std::string& utf8Path, const ReplacementCheck& check,
                               std::span<const std::uint8_t> bytes,
                               std::vector<std::uint8_t>& writtenSince, SystemError& error) {
    writtenSince.clear();
    error = {};
    // The file the name leads to, through every link: the link stays a link.
    Handle standing(Current().CreateFileW(SystemPath(utf8Path).c_str(), GENERIC_READ | READ_CONTROL,
                                          FullSharing, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!standing.IsValid()) {
        error = LastSystemError();
        return Replacement::Failed;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const std::wstring target = FinalPathOf(standing.Get());
    if (target.empty()) {
        error = LastSystemError();
        return Replacement::Failed;
    }
    if (!Succeeded(GetFileInformationByHandle(standing.Get(), &information), error) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        information.nNumberOfLinks != 1) {
        return Replacement::Failed;
    }
    if (IdentityOf(information) != check.Identity) return Replacement::Changed;
    std::vector<std::uint8_t> security = SecurityOf(standing.Get());
    const std::optional<std::wstring> temporary =
        WriteBeside(target, information.dwFileAttributes, security, bytes, error);
    if (!temporary) return Replacement::Failed;
    const auto removeTemporary = [&temporary] {
        SetFileAttributesW(temporary->c_str(), FILE_ATTRIBUTE_NORMAL);
        Current().DeleteFileW(temporary->c_str());
    };
    // The check and the rename back to back; a rename over a file held open is
    // refused, so the check's handle closes first. A game that has its save
    // open for a moment refuses it too (Wine even with delete sharing): then
    // after a pause the file is opened and checked again.
    for (int attempt = 1;; ++attempt) {
        if (const Replacement found = CheckAgain(standing.Get(), check, error);
            found != Replacement::Replaced) {
            removeTemporary();
            return found;
        }
        standing.Close();
        if (Current().MoveFileExW(temporary->c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            break;
        }
        error = LastSystemError();
        const bool held =
            error.Code == ERROR_SHARING_VIOLATION || error.Code == ERROR_ACCESS_DENIED;
        if (!held || attempt >= check.MaxReads) {
            removeTemporary();
            return held ? Replacement::Held : Replacement::Failed;
        }
        Sleep(static_cast<DWORD>(check.RereadAfter.count()));
        standing.Reset(Current().CreateFileW(target.c_str(), GENERIC_READ, FullSharing, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!standing.IsValid()) {
            error = LastSystemError();
            removeTemporary();
            return Replacement::Failed;
        }
    }
    return Replacement::Replaced;
}

namespace {

// Symbolic links and junctions are links; any other reparse point (a cloud
// file's placeholder, a deduplicated file) is the file or folder it stands
// for. No reparse point of Windows has the tag 0, but Wine reports a Unix
// link to a folder so: a link too.
EntryKind KindOf(const WIN32_FIND_DATAW& found) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
         found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT || found.dwReserved0 == 0)) {
        return EntryKind::Link;
    }
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
    return EntryKind::File;
}

FolderEntry EntryOf(const WIN32_FIND_DATAW& found) {
    return {Utf8FromPath(std::filesystem::path(found.cFileName)), KindOf(found),
            TimeOf(found.ftLastWriteTime)};
}

// Closes a search handle when it leaves scope.
class Search {
public:
    explicit Search(const std::wstring& pattern)
        : handle_(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found_, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH)) {}
    ~Search() {
        if (IsValid()) FindClose(handle_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATAW& Found() const { return found_; }
    bool Next() { return Current().FindNextFileW(handle_, &found_) != 0; }

private:
    WIN32_FIND_DATAW found_{};
    HANDLE handle_;
};

// The long-path form of a folder, ending in its separator; the current folder
// when none is named.
std::wstring FolderPath(const std::string& folderUtf8) {
    std::wstring folder = PathFromUtf8(folderUtf8).wstring();
    if (folder.empty()) folder = L".";
    folder = SystemPath(folder);
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

}  // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folderUtf8,
                                                   SystemError* error) {
    SystemError ignored;
    SystemError& cause = error != nullptr ? *error : ignored;
    const std::wstring folder = FolderPath(folderUtf8);
    // The search would go into a link at the folder's own name.
    const std::optional<FolderEntry> itself =
        EntryAt(Utf8FromPath(folder.substr(0, folder.size() - 1)));
    if (itself && itself->Kind == EntryKind::Link) return std::nullopt;
    Search search(folder + L"*");
    if (!search.IsValid()) {
        cause = LastSystemError();
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = search.Found().cFileName;
        if (name != L"." && name != L"..") entries.push_back(EntryOf(search.Found()));
    } while (search.Next());
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        cause = LastSystemError();
        return std::nullopt;
    }
    return entries;
}

std::optional<FolderEntry> EntryAt(const std::string& pathUtf8) {
    // Without a wildcard the search finds the entry itself, link or not.
    Search search(SystemPath(pathUtf8));
    if (!search.IsValid()) return std::nullopt;
    return EntryOf(search.Found());
}

MadeFolder MakeFolder(const std::string& pathUtf8, SystemError* error) {
    if (Current().CreateDirectoryW(SystemPath(pathUtf8).c_str(), nullptr) != 0) {
        return MadeFolder::Made;
    }
    const SystemError refused = LastSystemError();
    if (refused.Code == ERROR_ALREADY_EXISTS) {
        const std::optional<FolderEntry> standing = EntryAt(pathUtf8);
        if (standing && standing->Kind == EntryKind::Folder) return MadeFolder::Existed;
    }
    if (error != nullptr) *error = refused;
    return MadeFolder::Failed;
}

bool RemovePlainFile(const std::string& pathUtf8) {
    const std::optional<FolderEntry> standing = EntryAt(pathUtf8);
    return standing && standing->Kind == EntryKind::File &&
           Current().DeleteFileW(SystemPath(pathUtf8).c_str()) != 0;
}

bool RemoveEmptyFolder(const std::string& pathUtf8) {
    // RemoveDirectoryW would remove a junction or a link to a folder as well.
    const std::optional<FolderEntry> standing = EntryAt(pathUtf8);
    return standing && standing->Kind == EntryKind::Folder &&
           RemoveDirectoryW(SystemPath(pathUtf8).c_str()) != 0;
}

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::string& pathUtf8,
                                                       std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSmallFileInto(pathUtf8, maxBytes, bytes)) return std::nullopt;
    return bytes;
}

bool ReadSmallFileInto(const std::string& pathUtf8, std::size_t maxBytes,
                       std::vector<std::uint8_t>& into, SystemError* error) {
    // A link is opened as itself, and is then no plain file to read.
    Handle file(Current().CreateFileW(SystemPath(pathUtf8).c_str(), GENERIC_READ, FullSharing,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
    if (!file.IsValid()) {
        if (error != nullptr) *error = LastSystemError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    if (!GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return false;
    }
    // One byte more than the length: a file grown since is not taken whole.
    into.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    const std::size_t got = ReadAllAt(file.Get(), 0, into.data(), into.size());
    if (got + 1 != into.size()) return false;
    into.pop_back();
    return true;
}

bool FileHolds(const std::string& pathUtf8, std::span<const std::uint8_t> bytes) {
    // A link is opened as itself, and is then no plain file to read.
    Handle file(Current().CreateFileW(SystemPath(pathUtf8).c_str(), GENERIC_READ, FullSharing,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
    if (!file.IsValid()) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    bool holds = GetFileInformationByHandle(file.Get(), &information) &&
                 (information.dwFileAttributes &
                  (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                 GetFileSizeEx(file.Get(), &size) &&
                 static_cast<std::uint64_t>(size.QuadPart) == bytes.size();
    return holds && HoldsPieceByPiece(
                        bytes, [&file](std::int64_t at, std::uint8_t* into, std::size_t count) {
                            return ReadAllAt(file.Get(), at, into, count);
                        });
}

FileResult FlushFolder(const std::string& /*folderUtf8*/) {
    // Windows has no flush of a folder's entries: a folder opened for it takes
    // backup semantics, and FlushFileBuffers on it is refused. MoveFileExW's
    // write-through already puts each new name on the disk.
    return true;
}

}  // namespace engine
