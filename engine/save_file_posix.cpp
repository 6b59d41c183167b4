// The save file on POSIX: a descriptor, positioned reads and writes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/save_file.h"
#include "engine/save_file_names.h"
#include "engine/system_calls.h"

namespace engine {

namespace system_calls {

const Table& System() {
    static const Table calls{&::pread, &::pwrite, &::fsync, &::close};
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

// Repeats a positioned transfer until all is done, the file ends or it fails.
template <class Transfer>
std::size_t TransferAll(std::int64_t offset, std::size_t count, Transfer transfer) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t moved =
            transfer(done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

std::size_t WriteAllAt(int descriptor, std::int64_t offset, const std::uint8_t* from,
                       std::size_t count) {
    return TransferAll(offset, count, [&](std::size_t done, off_t at) {
        return Current().pwrite(descriptor, from + done, count - done, at);
    });
}

// A folder opened for its listing or its sync; an empty path names the
// current folder, as a file name without a folder lies there.
int OpenFolder(const std::filesystem::path& folder) {
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The new name reaches the disk with the folder: a crash then cannot bring
// the old file back. The file itself is already whole, so a failure here
// leaves nothing to undo.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = OpenFolder(folder);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

// POSIX has no mandatory sharing modes to deny writers with.
SaveFile::SaveFile(const std::string& utf8Path, FileSharing /*sharing*/) {
    // Read and write; without O_CREAT a missing file fails, without O_TRUNC nothing is cut.
    handle_ = ::open(PathFromUtf8(utf8Path).c_str(), O_RDWR | O_CLOEXEC);
}

SaveFile::~SaveFile() {
    Close();
}

bool SaveFile::IsOpen() const {
    return handle_ >= 0;
}

std::optional<FileStatus> SaveFile::Status() {
    struct stat status {};
    if (::fstat(Descriptor(handle_), &status) != 0) return std::nullopt;
    return FileStatus{
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
        static_cast<std::int64_t>(status.st_size)};
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    return TransferAll(offset, count, [&](std::size_t already, off_t at) {
        return Current().pread(Descriptor(handle_), into + already, count - already, at);
    });
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    return WriteAllAt(Descriptor(handle_), offset, from, count);
}

bool SaveFile::Flush() {
    return Current().fsync(Descriptor(handle_)) == 0;
}

bool SaveFile::Close() {
    if (!IsOpen()) return false;
    const bool closed = Current().close(Descriptor(handle_)) == 0;
    handle_ = -1;
    return closed;
}

bool WriteFileReplacing(const std::uint8_t* bytes, std::size_t count, const std::string& toUtf8) {
    const std::filesystem::path target = PathFromUtf8(toUtf8);
    struct stat standing {};
    if (::lstat(target.c_str(), &standing) == 0 && !S_ISREG(standing.st_mode) &&
        !S_ISLNK(standing.st_mode)) {
        return false;  // a folder, device or pipe is not a file to replace
    }
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const std::filesystem::path temporary = target.parent_path() / NewTemporaryName();
        const int copy =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (copy < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // The new file keeps the permissions of the one it replaces.
        bool written = !S_ISREG(standing.st_mode) || ::fchmod(copy, standing.st_mode & 07777) == 0;
        written =
            written && WriteAllAt(copy, 0, bytes, count) == count && Current().fsync(copy) == 0;
        written = Current().close(copy) == 0 && written;
        // One step: whatever stood at the name is replaced as a name.
        if (written && ::rename(temporary.c_str(), target.c_str()) == 0) {
            SyncFolder(target.parent_path());
            return true;
        }
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& utf8Path,
                                                       std::int64_t maxLength) {
    const int file = ::open(PathFromUtf8(utf8Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    struct stat status {};
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maxLength) {
        bytes.emplace(static_cast<std::size_t>(status.st_size));
        const std::size_t read = TransferAll(0, bytes->size(), [&](std::size_t done, off_t at) {
            return Current().pread(file, bytes->data() + done, bytes->size() - done, at);
        });
        if (read != bytes->size()) bytes.reset();
    }
    Current().close(file);
    return bytes;
}

bool CanBeReplaced(const std::string& /*utf8Path*/) {
    return true;
}

void RemoveLeftoverTemporaries(const std::string& folderUtf8) {
    const int folder = OpenFolder(PathFromUtf8(folderUtf8));
    if (folder < 0) return;
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat status {};
        // Only a plain file: the editor never makes a link or folder of that name.
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

}  // namespace engine
