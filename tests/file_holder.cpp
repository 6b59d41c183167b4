#include "tests/file_holder.h"

#include "engine/save_file.h"

namespace testing_support {

FileHolder::FileHolder(const std::filesystem::path& file, const std::wstring& sharing)
    : program_("hold_file",
               {engine::Utf8FromPath(file), engine::Utf8FromPath(std::filesystem::path(sharing))}) {
}

}  // namespace testing_support
