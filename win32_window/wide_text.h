// The window speaks UTF-16 to Windows and UTF-8 to the commands and the
// engine; every text crosses here.
#pragma once

#include <string>
#include <string_view>

namespace win32_window {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace win32_window
