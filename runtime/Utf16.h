#pragma once

// Windows only: its system calls take paths as UTF-16, and every path within
// Trackmint is UTF-8.

#ifdef _WIN32

#include <string>
#include <string_view>

namespace trackmint {

// Raises "Invalid filename", naming utf8, when it is not UTF-8.
std::wstring Widen(const std::string& utf8);
std::string Narrow(std::wstring_view wide);

} // namespace trackmint

#endif
