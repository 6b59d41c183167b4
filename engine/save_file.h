// Access to a save file by handle. The file must already exist: it is opened
// for reading and writing, never created or truncated, shared with other
// readers and writers, and bytes pass unchanged. Each operation opens the
// file, does its work and closes it; no handle outlives the operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path);

class SaveFile {
public:
    // An unopened file when the path cannot be opened so.
    explicit SaveFile(const std::string& utf8Path);

    bool IsOpen() const { return handle_ != nullptr; }
    std::int64_t Length();
    // Returns the count actually read or written.
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count);
    // Reads on from where the last read ended.
    std::size_t ReadOn(std::uint8_t* into, std::size_t count);
    std::size_t WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count);
    // Flushes and closes; false when what was written may not have reached the file.
    bool Close();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> handle_;
};

// A whole binary copy that replaces an existing target; false on any failure.
bool CopyFileReplacing(const std::string& fromUtf8, const std::string& toUtf8);

}  // namespace engine
