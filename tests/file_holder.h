// Another program holding a file open while a test runs: hold_file.exe,
// built beside the test program.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace testing_support {

class FileHolder {
public:
    // `sharing` is hold_file's second argument: none, readwrite or all.
    FileHolder(const std::filesystem::path& file, const std::wstring& sharing);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // True once the program said it holds the file.
    bool Held() const { return held_; }

private:
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool held_ = false;
};

}  // namespace testing_support
