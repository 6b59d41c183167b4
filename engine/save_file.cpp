#include "save_file.h"

#include <system_error>

#ifdef _WIN32
#include <share.h>
#endif

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path) {
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

SaveFile::SaveFile(const std::string& utf8Path) {
    const std::filesystem::path path = PathFromUtf8(utf8Path);
#ifdef _WIN32
    handle_.reset(_wfsopen(path.c_str(), L"r+b", _SH_DENYNO));
#else
    // "r+b": read and write, fails on a missing file, never truncates.
    handle_.reset(std::fopen(path.c_str(), "r+b"));
#endif
}

std::int64_t SaveFile::Length() {
    if (std::fseek(handle_.get(), 0, SEEK_END) != 0) return 0;
#ifdef _WIN32
    const std::int64_t length = _ftelli64(handle_.get());
#else
    const std::int64_t length = std::ftell(handle_.get());
#endif
    return length < 0 ? 0 : length;
}

std::size_t SaveFile::ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count) {
    if (std::fseek(handle_.get(), static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, handle_.get());
}

std::size_t SaveFile::ReadOn(std::uint8_t* into, std::size_t count) {
    return std::fread(into, 1, count, handle_.get());
}

std::size_t SaveFile::WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count) {
    if (std::fseek(handle_.get(), static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fwrite(from, 1, count, handle_.get());
}

bool SaveFile::Close() {
    std::FILE* file = handle_.release();
    return file != nullptr && std::fclose(file) == 0;
}

bool CopyFileReplacing(const std::string& fromUtf8, const std::string& toUtf8) {
    std::error_code error;
    return std::filesystem::copy_file(PathFromUtf8(fromUtf8), PathFromUtf8(toUtf8),
                                      std::filesystem::copy_options::overwrite_existing, error);
}

}  // namespace engine
