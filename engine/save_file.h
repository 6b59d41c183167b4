// Access to a save file by handle. The file must already exist: it is opened
// for reading and writing, never created or truncated, shared with other
// readers and writers, and bytes pass unchanged. Each operation opens the
// file, does its work and closes it; no handle outlives the operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path);
std::string Utf8FromPath(const std::filesystem::path& path);

class SaveFile {
public:
    // An unopened file when the path cannot be opened so.
    explicit SaveFile(const std::string& utf8Path);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    bool IsOpen() const;
    std::int64_t Length();
    // Each returns the count actually read or written.
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count);
    std::size_t WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count);
    // False when what was written may not have reached the file.
    bool Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // a FILE*
#else
    int handle_ = -1;
#endif
};

// A whole binary copy that replaces the target in one step: the copy goes to
// a new file beside it, reaches the disk, and then takes the target's name,
// so a file, link or hard link standing there is replaced as a name and what
// it pointed to is untouched. On any failure the target stays as it was and
// the result is false; a folder at the target's name is left alone.
bool CopyFileReplacing(const std::string& fromUtf8, const std::string& toUtf8);

}  // namespace engine
