// The window speaks UTF-16 to Windows and UTF-8 to the commands and the
// engine; every text crosses through the shared converters.
#pragma once

#include "editor/text_encoding.h"

namespace win32_window {

using editor::Utf8;
using editor::Wide;

}  // namespace win32_window
