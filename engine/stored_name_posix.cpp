#include "engine/stored_name.h"

#include "engine/save_file.h"

namespace engine {

// Names match byte for byte here: a file found by a name is stored under it.
std::string StoredFileName(const std::string& utf8Path) {
    return Utf8FromPath(PathFromUtf8(utf8Path).filename());
}

}  // namespace engine
