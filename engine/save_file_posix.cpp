// The save file on POSIX: a descriptor, positioned reads and writes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/save_file.h"
#include "engine/save_file_names.h"
#include "engine/system_calls.h"

namespace engine {

namespace system_calls {

namespace {

int OpenWithMode(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

}  // namespace

const Table& System() {
    static const Table calls{&::pread,  &::pwrite,  &::fsync, &::close, &OpenWithMode,
                             &::rename, &::readdir, &::mkdir, &::unlink};
    return calls;
}

Table& Current() {
    static Table calls = System();
    return calls;
}

}  // namespace system_calls

namespace {

using system_calls::Current;

int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Repeats a positioned transfer until all is done, the file ends or it
// fails; `error` gets the failed call's cause, none when the file ended.
template <class Transfer>
std::size_t TransferAll(std::int64_t offset, std::size_t count, SystemError& error,
                        Transfer transfer) {
    std::size_t done = 0;
    error = {};
    while (done < count) {
        const ssize_t moved =
            transfer(done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) error = LastSystemError();
        if (moved <= 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

std::size_t ReadAllAt(int descriptor, std::int64_t offset, std::uint8_t* into, std::size_t count,
                      SystemError& error) {
    return TransferAll(offset, count, error, [&](std::size_t done, off_t at) {
        return Current().pread(descriptor, into + done, count - done, at);
    });
}

std::size_t ReadAllAt(int descriptor, std::int64_t offset, std::uint8_t* into, std::size_t count) {
    SystemError ignored;
    return ReadAllAt(descriptor, offset, into, count, ignored);
}

std::size_t WriteAllAt(int descriptor, std::int64_t offset, const std::uint8_t* from,
                       std::size_t count, SystemError& error) {
    return TransferAll(offset, count, error, [&](std::size_t done, off_t at) {
        return Current().pwrite(descriptor, from + done, count - done, at);
    });
}

// True when the call answered 0; otherwise `error` gets its cause.
bool Succeeded(int answer, SystemError& error) {
    if (answer == 0) return true;
    error = LastSystemError();
    return false;
}

// A folder opened for its listing (never through a link at its own name:
// O_NOFOLLOW) or its sync; an empty path names the current folder, as a file
// name without a folder lies there.
int OpenFolder(const std::filesystem::path& folder, int flags) {
    return Current().open(folder.empty() ? "." : folder.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags, 0);
}

EntryKind KindOf(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return EntryKind::Link;
    if (S_ISDIR(status.st_mode)) return EntryKind::Folder;
    if (S_ISREG(status.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

std::chrono::system_clock::time_point TimeOf(const timespec& time) {
    const auto since = std::chrono::seconds{time.tv_sec} + std::chrono::nanoseconds{time.tv_nsec};
    return std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since)};
}

FolderEntry EntryOf(std::string name, const struct stat& status) {
    return {std::move(name), KindOf(status), TimeOf(status.st_mtim)};
}

// On POSIX a UTF-8 path is the system's own: no conversion on the paths the
// history looks at by the hundred.
bool StatusAt(const std::string& pathUtf8, struct stat& status) {
    return ::lstat(pathUtf8.c_str(), &status) == 0;
}

}  // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

// POSIX has no mandatory sharing modes to deny writers with.
SaveFile::SaveFile(const std::string& utf8Path, FileSharing /*sharing*/, FileAccess access) {
    // Without O_CREAT a missing file fails, without O_TRUNC nothing is cut.
    handle_ = Current().open(PathFromUtf8(utf8Path).c_str(),
                             (access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if (handle_ < 0) error_ = LastSystemError();
}

SaveFile::~SaveFile() {
    Close();
}

bool SaveFile::IsOpen() const {
    return handle_ >= 0;
}

std::optional<FileStatus> SaveFile::Status() {
    struct stat status {};
    if (!Succeeded(::fstat(Descriptor(handle_), &status), error_)) return std::nullopt;
    return FileStatus{
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
        static_cast<std::int64_t>(status.st_size),
        {TimeOf(status.st_mtim), TimeOf(status.st_ctim)}};
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    SystemError error;
    const std::size_t done = ReadAllAt(Descriptor(handle_), offset, into, count, error);
    if (done < count) error_ = error;
    return done;
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    SystemError error;
    const std::size_t done = WriteAllAt(Descriptor(handle_), offset, from, count, error);
    if (done < count) error_ = error;
    return done;
}

bool SaveFile::Flush() {
    return Succeeded(Current().fsync(Descriptor(handle_)), error_);
}

bool SaveFile::Close() {
    if (!IsOpen()) return false;
    ReleaseLease();
    const bool closed = Succeeded(Current().close(Descriptor(handle_)), error_);
    handle_ = -1;
    return closed;
}

SystemError SaveFile::LastError() const {
    return error_;
}

namespace {

bool& LeasesRefused() {
    static bool refused = false;
    return refused;
}

// A break signal left at its default would end the program.
bool LeaseBreakSignalIgnored() {
    struct sigaction now {};
    return ::sigaction(SIGIO, nullptr, &now) == 0 && now.sa_handler != SIG_DFL;
}

// FAT keeps times to 2 s, exFAT to 10 ms; the others here as finely as the
// kernel's clock ticks, which stamps every change.
constexpr long FatMagic = 0x4d44;
constexpr long ExFatMagic = 0x2011BAB0;

}  // namespace

namespace {

Lease TakeLeaseOn(int descriptor, LeaseKind kind) {
    if (LeasesRefused() || !LeaseBreakSignalIgnored()) return Lease::NotHad;
    if (::fcntl(descriptor, F_SETLEASE, kind == LeaseKind::Read ? F_RDLCK : F_WRLCK) == 0) {
        return Lease::Granted;
    }
    // EACCES (another owner's file), EINVAL or ENOSYS (no leases on this file system).
    return errno == EAGAIN ? Lease::InUse : Lease::NotHad;
}

void ReleaseLeaseOn(int descriptor) {
    ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
}

}  // namespace

Lease SaveFile::TakeLease(LeaseKind kind) {
    if (!IsOpen() || leased_) return Lease::NotHad;
    const Lease lease = TakeLeaseOn(Descriptor(handle_), kind);
    leased_ = lease == Lease::Granted;
    return lease;
}

void SaveFile::ReleaseLease() {
    if (!leased_) return;
    ReleaseLeaseOn(Descriptor(handle_));
    leased_ = false;
}

std::chrono::nanoseconds SaveFile::TimeGranularity() {
    std::chrono::nanoseconds tick{10'000'000};
    timespec resolution{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) == 0) {
        tick =
            std::chrono::seconds{resolution.tv_sec} + std::chrono::nanoseconds{resolution.tv_nsec};
    }
    struct statfs system {};
    if (::fstatfs(Descriptor(handle_), &system) == 0) {
        if (system.f_type == FatMagic) return std::chrono::seconds{2};
        if (system.f_type == ExFatMagic)
            return std::max(tick, std::chrono::nanoseconds{10'000'000});
    }
    return tick;
}

void IgnoreLeaseBreakSignal() {
    std::signal(SIGIO, SIG_IGN);
}

bool HeldOpenForWriting(const std::string& /*utf8Path*/) {
    return false;
}

void RefuseLeases(bool refuse) {
    LeasesRefused() = refuse;
}

namespace {

// Writes the temporary, flushes it and renames it over the target; one try.
// `error` gets a failure's cause.
enum class Replaced { Done, NameTaken, Failed };
Replaced ReplaceThrough(const std::filesystem::path& temporary, const std::filesystem::path& target,
                        const std::uint8_t* bytes, std::size_t count, SystemError& error) {
    const int copy = Current().open(temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (copy < 0) {
        error = LastSystemError();
        return error.Code == EEXIST ? Replaced::NameTaken : Replaced::Failed;
    }
    LiveTemporary live(temporary.native());
    // The new file keeps the permissions of the one it replaces.
    struct stat standing {};
    bool written = ::lstat(target.c_str(), &standing) != 0 || !S_ISREG(standing.st_mode) ||
                   Succeeded(::fchmod(copy, standing.st_mode & 07777), error);
    written = written && WriteAllAt(copy, 0, bytes, count, error) == count &&
              Succeeded(Current().fsync(copy), error);
    // A close's error counts only where nothing failed before it.
    SystemError closing;
    const bool closed = Succeeded(Current().close(copy), closing);
    if (written && !closed) error = closing;
    written = closed && written;
    // One step: whatever stood at the name is replaced as a name.
    if (written && Succeeded(Current().rename(temporary.c_str(), target.c_str()), error)) {
        live.Renamed();
        // The new name reaches the disk with the folder: a crash then cannot
        // bring the old file back. The file itself is already whole, so a
        // failure here leaves nothing to undo.
        FlushFolder(Utf8FromPath(target.parent_path()));
        return Replaced::Done;
    }
    return Replaced::Failed;
}

// A folder, device or pipe is not a file to replace: none when it is one,
// otherwise what stands there.
std::optional<SystemError> NotReplaceable(const std::filesystem::path& target) {
    struct stat standing {};
    if (::lstat(target.c_str(), &standing) != 0 || S_ISREG(standing.st_mode) ||
        S_ISLNK(standing.st_mode)) {
        return std::nullopt;
    }
    return SystemError{S_ISDIR(standing.st_mode) ? EISDIR : EEXIST};
}

}  // namespace

FileResult WriteFileReplacing(const std::uint8_t* bytes, std::size_t count,
                              const std::string& toUtf8) {
    const std::filesystem::path target = PathFromUtf8(toUtf8);
    if (const std::optional<SystemError> standing = NotReplaceable(target)) {
        return FileResult::Failure(*standing);
    }
    SystemError error;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const Replaced replaced =
            ReplaceThrough(target.parent_path() / NewTemporaryName(), target, bytes, count, error);
        if (replaced != Replaced::NameTaken) return {replaced == Replaced::Done, error};
    }
    return FileResult::Failure(error);
}

bool CanBeReplaced(const std::string& /*utf8Path*/) {
    return true;
}

std::optional<std::string> FinalPath(const std::string& utf8Path) {
    char* resolved = ::realpath(PathFromUtf8(utf8Path).c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

bool HasOneName(const std::string& utf8Path) {
    struct stat status {};
    return ::stat(PathFromUtf8(utf8Path).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_nlink == 1;
}

namespace {

// Closes a descriptor when it leaves scope.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~OpenDescriptor() {
        if (descriptor_ >= 0) Current().close(descriptor_);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    int Get() const { return descriptor_; }
    bool Close() {
        const bool closed = Current().close(descriptor_) == 0;
        descriptor_ = -1;
        return closed;
    }

private:
    int descriptor_;
};

FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// One buffer for the check's and the late reads, kept between restores.
std::vector<std::uint8_t>& CheckBuffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

// The whole open file, up to `most` bytes, into `into`; false when it is
// longer, or a read stops before its end.
bool ReadWholeOpen(int file, std::size_t most, std::vector<std::uint8_t>& into) {
    struct stat status {};
    if (::fstat(file, &status) != 0 || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > most) {
        return false;
    }
    // One byte more than the length: a file grown since is not taken whole.
    into.resize(static_cast<std::size_t>(status.st_size) + 1);
    const std::size_t got = ReadAllAt(file, 0, into.data(), into.size());
    if (got + 1 != into.size()) return false;
    into.pop_back();
    return true;
}

// Still the file and the bytes the check names, every byte read again:
// Replaced when it is.
Replacement CheckAgain(int file, const ReplacementCheck& check, SystemError& error) {
    struct stat status {};
    if (!Succeeded(::fstat(file, &status), error)) return Replacement::Failed;
    if (IdentityOf(status) != check.Identity ||
        static_cast<std::uint64_t>(status.st_size) != check.Holds.size()) {
        return Replacement::Changed;
    }
    // One byte more than the length: a file grown since is not taken for it.
    std::vector<std::uint8_t>& now = CheckBuffer();
    now.resize(check.Holds.size() + 1);
    const std::size_t got = ReadAllAt(file, 0, now.data(), now.size(), error);
    return JudgeCheckRead(check, now, got, [&] {
        return ::fstat(file, &status) == 0 &&
               static_cast<std::uint64_t>(status.st_size) != check.Holds.size();
    });
}

// What another program wrote into the replaced file after the check, once
// two reads agree; nothing when it holds what was checked.
void ReadWrittenSince(int file, const ReplacementCheck& check, std::vector<std::uint8_t>& since) {
    std::vector<std::uint8_t>& again = CheckBuffer();
    if (!ReadWholeOpen(file, check.MaxLength, again)) return;
    if (std::equal(again.begin(), again.end(), check.Holds.begin(), check.Holds.end())) return;
    for (int reads = 1; reads < check.MaxReads; ++reads) {
        since.swap(again);
        std::this_thread::sleep_for(check.RereadAfter);
        if (ReadWholeOpen(file, check.MaxLength, again) && again == since) return;
    }
    since.clear();
}

// The new file beside the target, with the target's permissions and owner,
// written and flushed; its path, or none.
std::optional<std::filesystem::path> WriteBeside(const std::filesystem::path& target,
                                                 const struct stat& standing,
                                                 std::span<const std::uint8_t> bytes,
                                                 SystemError& error) {
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const std::filesystem::path temporary = target.parent_path() / NewTemporaryName();
        // Only this user can open it until it holds the save's permissions.
        OpenDescriptor copy(Current().open(
            temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (copy.Get() < 0) {
            error = LastSystemError();
            if (error.Code == EEXIST) continue;
            return std::nullopt;
        }
        struct stat made {};
        bool written =
            Succeeded(::fstat(copy.Get(), &made), error) &&
            ((made.st_uid == standing.st_uid && made.st_gid == standing.st_gid) ||
             Succeeded(::fchown(copy.Get(), standing.st_uid, standing.st_gid), error)) &&
            Succeeded(::fchmod(copy.Get(), standing.st_mode & 07777), error) &&
            WriteAllAt(copy.Get(), 0, bytes.data(), bytes.size(), error) == bytes.size() &&
            Succeeded(Current().fsync(copy.Get()), error);
        const bool closed = copy.Close();
        if (written && !closed) error = LastSystemError();
        written = closed && written;
        if (written) return temporary;
        Current().unlink(temporary.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Replacement ReplaceIfUnchanged(const std::string& utf8Path, const ReplacementCheck& check,
                               std::span<const std::uint8_t> bytes,
                               std::vector<std::uint8_t>& writtenSince, SystemError& error) {
    writtenSince.clear();
    error = {};
    // The file the name leads to, through every link: the link stays a link.
    const std::optional<std::string> final = FinalPath(utf8Path);
    if (!final) {
        error = LastSystemError();
        return Replacement::Failed;
    }
    const std::filesystem::path target = PathFromUtf8(*final);
    // Open from the check until after the rename.
    OpenDescriptor standing(Current().open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (standing.Get() < 0) {
        error = LastSystemError();
        return Replacement::Failed;
    }
    struct stat status {};
    if (!Succeeded(::fstat(standing.Get(), &status), error) || !S_ISREG(status.st_mode) ||
        status.st_nlink != 1) {
        return Replacement::Failed;
    }
    if (IdentityOf(status) != check.Identity) return Replacement::Changed;
    const std::optional<std::filesystem::path> temporary =
        WriteBeside(target, status, bytes, error);
    if (!temporary) return Replacement::Failed;
    // The check and the rename back to back. Under a read lease, where the
    // file system has them, no game is in the middle of a save while it looks;
    // it goes before the rename, or an open that waited on it across the
    // rename would write into the replaced file.
    const Lease lease = TakeLeaseOn(standing.Get(), LeaseKind::Read);
    const Replacement found =
        lease == Lease::InUse ? Replacement::Changed : CheckAgain(standing.Get(), check, error);
    if (lease == Lease::Granted) ReleaseLeaseOn(standing.Get());
    if (found != Replacement::Replaced) {
        Current().unlink(temporary->c_str());
        return found;
    }
    if (!Succeeded(Current().rename(temporary->c_str(), target.c_str()), error)) {
        Current().unlink(temporary->c_str());
        return Replacement::Failed;
    }
    ReadWrittenSince(standing.Get(), check, writtenSince);
    // The new name reaches the disk with the folder; the file is already whole.
    FlushFolder(Utf8FromPath(target.parent_path()));
    return Replacement::Replaced;
}

FileResult WriteFileReplacing(const std::uint8_t* bytes, std::size_t count,
                              const std::string& toUtf8, const std::string& temporaryName) {
    const std::filesystem::path target = PathFromUtf8(toUtf8);
    if (const std::optional<SystemError> standing = NotReplaceable(target)) {
        return FileResult::Failure(*standing);
    }
    SystemError error;
    const Replaced replaced = ReplaceThrough(target.parent_path() / PathFromUtf8(temporaryName),
                                             target, bytes, count, error);
    return {replaced == Replaced::Done, error};
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folderUtf8,
                                                   SystemError* error) {
    SystemError ignored;
    SystemError& cause = error != nullptr ? *error : ignored;
    const int folder = OpenFolder(PathFromUtf8(folderUtf8), O_NOFOLLOW);
    if (folder < 0) {
        cause = LastSystemError();
        return std::nullopt;
    }
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
        cause = LastSystemError();
        ::close(folder);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    errno = 0;
    while (const dirent* entry = Current().readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A folder's or link's kind from the listing, where the file system
        // gives it; a file's time is wanted for the leftovers, and is looked up.
        if (entry->d_type == DT_DIR || entry->d_type == DT_LNK) {
            entries.push_back(
                {std::string(name), entry->d_type == DT_DIR ? EntryKind::Folder : EntryKind::Link});
            errno = 0;
            continue;
        }
        struct stat status {};
        // Gone since it was listed: nothing to report.
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            entries.push_back(EntryOf(std::string(name), status));
        }
        errno = 0;
    }
    const bool complete = errno == 0;
    if (!complete) cause = LastSystemError();
    ::closedir(listing);
    if (!complete) return std::nullopt;
    return entries;
}

std::optional<FolderEntry> EntryAt(const std::string& pathUtf8) {
    struct stat status {};
    if (!StatusAt(pathUtf8, status)) return std::nullopt;
    const std::size_t slash = pathUtf8.find_last_of('/');
    return EntryOf(slash == std::string::npos ? pathUtf8 : pathUtf8.substr(slash + 1), status);
}

MadeFolder MakeFolder(const std::string& pathUtf8, SystemError* error) {
    // mkdir never follows a link at the name: a link there is EEXIST.
    if (Current().mkdir(pathUtf8.c_str(), 0777) == 0) return MadeFolder::Made;
    const SystemError refused = LastSystemError();
    struct stat status {};
    if (refused.Code == EEXIST && StatusAt(pathUtf8, status) && S_ISDIR(status.st_mode)) {
        return MadeFolder::Existed;
    }
    if (error != nullptr) *error = refused;
    return MadeFolder::Failed;
}

bool RemovePlainFile(const std::string& pathUtf8) {
    struct stat status {};
    return StatusAt(pathUtf8, status) && S_ISREG(status.st_mode) &&
           Current().unlink(pathUtf8.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::string& pathUtf8) {
    // rmdir refuses a link, and a folder that holds anything.
    return ::rmdir(pathUtf8.c_str()) == 0;
}

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::string& pathUtf8,
                                                       std::size_t maxBytes) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSmallFileInto(pathUtf8, maxBytes, bytes)) return std::nullopt;
    return bytes;
}

bool ReadSmallFileInto(const std::string& pathUtf8, std::size_t maxBytes,
                       std::vector<std::uint8_t>& into, SystemError* error) {
    const int file = Current().open(pathUtf8.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (file < 0) {
        if (error != nullptr) *error = LastSystemError();
        return false;
    }
    struct stat status {};
    bool whole = false;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0 &&
        static_cast<std::uint64_t>(status.st_size) <= maxBytes) {
        // One byte more than the length: a file grown since is not taken whole.
        into.resize(static_cast<std::size_t>(status.st_size) + 1);
        const std::size_t got = ReadAllAt(file, 0, into.data(), into.size());
        if (got + 1 == into.size()) {
            into.pop_back();
            whole = true;
        }
    }
    Current().close(file);
    return whole;
}

bool FileHolds(const std::string& pathUtf8, std::span<const std::uint8_t> bytes) {
    const int file = Current().open(pathUtf8.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (file < 0) return false;
    struct stat status {};
    bool holds = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                 static_cast<std::uint64_t>(status.st_size) == bytes.size();
    holds = holds && HoldsPieceByPiece(
                         bytes, [file](std::int64_t at, std::uint8_t* into, std::size_t count) {
                             return ReadAllAt(file, at, into, count);
                         });
    Current().close(file);
    return holds;
}

FileResult FlushFolder(const std::string& folderUtf8) {
    const int descriptor = OpenFolder(PathFromUtf8(folderUtf8), 0);
    if (descriptor < 0) return FileResult::Failure(LastSystemError());
    SystemError error;
    const bool flushed = Succeeded(::fsync(descriptor), error);
    ::close(descriptor);
    return {flushed, error};
}

}  // namespace engine
