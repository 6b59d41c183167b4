// The name a file has in its folder. A file system that ignores case opens a
// file by a name spelt otherwise (a dialog may append ".qxd" to a typed
// "ヌビラカSA" where the file is "ヌビラカSA.QXD"): the player is shown the
// name the folder holds.
#pragma once

#include <string>

namespace engine {

// The last part of `utf8Path` as its folder stores it; as given when no such
// file is found.
std::string StoredFileName(const std::string& utf8Path);

}  // namespace engine
