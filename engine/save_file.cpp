#include "engine/save_file.h"

#include <system_error>

#ifdef _WIN32
#include <share.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

bool CopyFileReplacing(const std::string& fromUtf8, const std::string& toUtf8) {
    std::error_code error;
    return std::filesystem::copy_file(PathFromUtf8(fromUtf8), PathFromUtf8(toUtf8),
                                      std::filesystem::copy_options::overwrite_existing, error);
}

#ifdef _WIN32

namespace {
std::FILE* File(void* handle) {
    return static_cast<std::FILE*>(handle);
}
}  // namespace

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

std::int64_t SaveFile::Length() {
    if (_fseeki64(File(handle_), 0, SEEK_END) != 0) return 0;
    const std::int64_t length = _ftelli64(File(handle_));
    return length < 0 ? 0 : length;
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    if (_fseeki64(File(handle_), offset, SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, File(handle_));
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    if (_fseeki64(File(handle_), offset, SEEK_SET) != 0) return 0;
    return std::fwrite(from, 1, count, File(handle_));
}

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
        const ssize_t moved =
            transfer(done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

}  // namespace

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    return TransferAll(offset, count, [&](std::size_t already, off_t at) {
        return ::pread(handle_, into + already, count - already, at);
    });
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    return TransferAll(offset, count, [&](std::size_t already, off_t at) {
        return ::pwrite(handle_, from + already, count - already, at);
    });
}

bool SaveFile::Close() {
    if (handle_ < 0) return false;
    const bool closed = ::close(handle_) == 0;
    handle_ = -1;
    return closed;
}

#endif

}  // namespace engine
