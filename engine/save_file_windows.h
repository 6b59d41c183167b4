// The Windows file layer's path rule, for the tests and any Windows caller
// that opens a file the engine names.
#pragma once

#include <string>

namespace engine {

// The path as the system's wide calls take it: as given while it is short,
// and as a full path with the \\?\ (or \\?\UNC\) prefix once it is long
// enough to need one.
std::wstring SystemPath(const std::string& utf8Path);

}  // namespace engine
