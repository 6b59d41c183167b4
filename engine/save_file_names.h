// The names of the temporaries WriteFileReplacing makes, shared by both
// platforms' file layers.
#pragma once

#include <string>

namespace engine {

// Fresh names tried for one temporary; the platform's exclusive create
// refuses any name that already stands.
inline constexpr int TemporaryNameTries = 16;

// A new random name of the form IsTemporaryName accepts.
std::string NewTemporaryName();

}  // namespace engine
