/*
 * Opens a save file for positioned reads and writes in place, and makes a copy that takes its
 * final name in one step, once over the Windows API and stdio and once over POSIX calls. Paths
 * come in as UTF-8 strings and become filesystem paths just before a system call. A copy passes in
 * chunks from the source into a temporary file, which is flushed, closed and only then moved onto
 * the target, so a failure before the move leaves an older target whole. Reads and writes carry
 * their own offset and need no order among themselves, but IsOpen must hold first. Close reports
 * its failure, the destructor cannot.
 */
#include "engine/save_file.h"

#include <random>
#include <string_view>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <share.h>
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
    // The char8_t string makes the path decode the bytes as UTF-8; from a plain std::string,
    // Windows would take them in the process's narrow code page.
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

namespace {

// Tries a few fresh names beside the target for the copy in progress; the
// platform's exclusive create refuses any name that already stands.
constexpr int TemporaryNameTries = 16;
// Bytes moved per round: a file of 150,000 bytes goes as 65,536, 65,536 and 18,928.
constexpr std::size_t CopyChunk = 64 * 1024;

// The name stays in the target's own folder, so that the final move is a rename within one volume,
// not a second copy.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    constexpr std::string_view hex = "0123456789abcdef";
    std::string name = ".backup-";
    // Sixteen digits of 4 bits use up the 64 random bits, lowest first: bits ending in 0x3A begin
    // the name with "a3".
    for (std::uint64_t bits = generator(), i = 0; i < 16; ++i, bits >>= 4)
        name += hex[bits & 15];
    name += ".tmp";
    return target.parent_path() / name;
}

}  // namespace

#ifdef _WIN32

namespace {
std::FILE* File(void* handle) {
    return static_cast<std::FILE*>(handle);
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
    // False also when nothing is open. The handle is marked invalid even after a failed close, so
    // the destructor never closes it twice.
    bool Close() {
        if (!IsValid()) return false;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool CopyContents(HANDLE from, HANDLE to) {
    std::vector<char> chunk(CopyChunk);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
            return false;
        }
        // A successful read of no bytes is the end of the file.
        if (read == 0) return true;
        DWORD written = 0;
        if (!WriteFile(to, chunk.data(), read, &written, nullptr) || written != read) return false;
    }
}

}  // namespace

bool CopyFileReplacing(const std::string& fromUtf8, const std::string& toUtf8) {
    const std::filesystem::path target = PathFromUtf8(toUtf8);
    const DWORD standing = GetFileAttributesW(target.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing target would
    // pass for a directory.
    if (standing != INVALID_FILE_ATTRIBUTES && (standing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;  // a folder is not a backup to replace
    }
    // Sharing both ways lets the copy start while another program has the save open for reading or
    // writing.
    Handle source(CreateFileW(PathFromUtf8(fromUtf8).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.IsValid()) return false;

    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const std::filesystem::path temporary = TemporaryNameBeside(target);
        Handle copy(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!copy.IsValid()) {
            // Only a name already taken earns another try; any other failure would meet the next
            // name too.
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        bool copied = CopyContents(source.Get(), copy.Get()) && FlushFileBuffers(copy.Get()) != 0;
        // Close stands left of the &&, since on the right a failed copy would skip it.
        copied = copy.Close() && copied;  // closed in any case: an open file cannot be deleted
        // One step: whatever stood at the name is replaced as a name.
        if (copied && MoveFileExW(temporary.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return true;
        }
        DeleteFileW(temporary.c_str());
        return false;
    }
    return false;
}

SaveFile::SaveFile(const std::string& utf8Path) {
    // "r+b": read and write, fails on a missing file, never truncates; shared both ways.
    handle_ = _wfsopen(PathFromUtf8(utf8Path).c_str(), L"r+b", _SH_DENYNO);
}

SaveFile::~SaveFile() {
    Close();
}

bool SaveFile::IsOpen() const {
    return handle_ != nullptr;
}

// Gives 0 for a failure as for an empty file. It moves the stream's position, which does no harm
// because ReadAt and WriteAt seek first.
std::int64_t SaveFile::Length() {
    if (_fseeki64(File(handle_), 0, SEEK_END) != 0) return 0;
    const std::int64_t length = _ftelli64(File(handle_));
    return length < 0 ? 0 : length;
}

// The count falls short at the end of the file or on an error, so callers compare it with what
// they asked for.
std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    if (_fseeki64(File(handle_), offset, SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, File(handle_));
}

// The seek is also what C requires between a read and a write on one update stream. A full count
// means only that the stream took the bytes: they may still sit in its buffer, and a failure to
// store them can surface as late as Close.
std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    if (_fseeki64(File(handle_), offset, SEEK_SET) != 0) return 0;
    return std::fwrite(from, 1, count, File(handle_));
}

// fclose writes out what is still buffered, so after WriteAt its result belongs to the write's
// success.
bool SaveFile::Close() {
    if (handle_ == nullptr) return false;
    const bool closed = std::fclose(File(handle_)) == 0;
    handle_ = nullptr;
    return closed;
}

#else

SaveFile::SaveFile(const std::string& utf8Path) {
    // Read and write; without O_CREAT a missing file fails, without O_TRUNC nothing is cut.
    handle_ = ::open(PathFromUtf8(utf8Path).c_str(), O_RDWR | O_CLOEXEC);
}

SaveFile::~SaveFile() {
    Close();
}

bool SaveFile::IsOpen() const {
    return handle_ >= 0;
}

// Asks the descriptor, not the path, so the answer stays with the opened file even if the name now
// leads to another.
std::int64_t SaveFile::Length() {
    struct stat status {};
    if (::fstat(handle_, &status) != 0) return 0;
    return static_cast<std::int64_t>(status.st_size);
}

namespace {

// Repeats a positioned transfer until all is done, the file ends or it fails.
template <class Transfer>
std::size_t TransferAll(std::int64_t offset, std::size_t count, Transfer transfer) {
    std::size_t done = 0;
    while (done < count) {
        // A partial transfer resumes where it stopped: of 100 bytes at offset 500 with 60 moved,
        // the next call asks for 40 at 560.
        const ssize_t moved =
            transfer(done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        // A signal arrived before anything moved; the same request is repeated.
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

// Closes a descriptor when it leaves scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool IsValid() const { return descriptor_ >= 0; }
    int Get() const { return descriptor_; }
    bool Close() {
        if (!IsValid()) return false;
        const bool closed = ::close(descriptor_) == 0;
        descriptor_ = -1;
        return closed;
    }

private:
    int descriptor_;
};

bool CopyContents(int from, int to) {
    std::vector<std::uint8_t> chunk(CopyChunk);
    // Positioned calls leave the descriptors' own positions alone, so the offset is advanced by
    // hand.
    for (std::int64_t offset = 0;;) {
        const std::size_t read = TransferAll(offset, chunk.size(), [&](std::size_t done, off_t at) {
            return ::pread(from, chunk.data() + done, chunk.size() - done, at);
        });
        if (read == 0) return true;
        const std::size_t written = TransferAll(offset, read, [&](std::size_t done, off_t at) {
            return ::pwrite(to, chunk.data() + done, read - done, at);
        });
        if (written != read) return false;
        offset += static_cast<std::int64_t>(read);
    }
}

}  // namespace

bool CopyFileReplacing(const std::string& fromUtf8, const std::string& toUtf8) {
    const std::filesystem::path target = PathFromUtf8(toUtf8);
    struct stat standing {};
    // lstat looks at a link itself, not at its destination. A link is let through because rename
    // replaces the link and leaves the file it points to untouched.
    if (::lstat(target.c_str(), &standing) == 0 && !S_ISREG(standing.st_mode) &&
        !S_ISLNK(standing.st_mode)) {
        return false;  // a folder, device or pipe is not a backup to replace
    }
    Descriptor source(::open(PathFromUtf8(fromUtf8).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!source.IsValid() || ::fstat(source.Get(), &status) != 0) return false;

    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        const std::filesystem::path temporary = TemporaryNameBeside(target);
        // The copy takes the source's permission bits, less the process's umask: 0664 under umask
        // 022 becomes 0644.
        Descriptor copy(::open(temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               status.st_mode & 0777));
        if (!copy.IsValid()) {
            if (errno == EEXIST) continue;
            return false;
        }
        // Flushed before the rename, so that the backup's name does not come to stand for contents
        // not yet on the disk.
        bool copied = CopyContents(source.Get(), copy.Get()) && ::fsync(copy.Get()) == 0;
        copied = copy.Close() && copied;
        // One step: whatever stood at the name is replaced as a name.
        if (copied && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    return TransferAll(offset, count, [&](std::size_t already, off_t at) {
        return ::pread(handle_, into + already, count - already, at);
    });
}

// Nothing is buffered in the process, so a failed write shows in this count. Writing past the end
// would lengthen the file.
std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    return TransferAll(offset, count, [&](std::size_t already, off_t at) {
        return ::pwrite(handle_, from + already, count - already, at);
    });
}

// The descriptor is forgotten even when close fails: its number may already belong to another open
// file, which a second close would hit.
bool SaveFile::Close() {
    if (handle_ < 0) return false;
    const bool closed = ::close(handle_) == 0;
    handle_ = -1;
    return closed;
}

#endif

}  // namespace engine
