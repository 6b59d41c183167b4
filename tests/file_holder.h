// Another program holding a file open while a test runs: hold_file.exe,
// built beside the test program.
#pragma once

#include <filesystem>
#include <string>

#include "tests/helper_program.h"

namespace testing_support {

class FileHolder {
public:
    // `sharing` is hold_file's second argument: none, readwrite or all.
    FileHolder(const std::filesystem::path& file, const std::wstring& sharing);

    // True once the program said it holds the file.
    bool Held() const { return program_.FirstLine() == "held"; }

private:
    HelperProgram program_;
};

}  // namespace testing_support
