#pragma once

#include <string_view>

namespace drivane {

// The line end of the system's own text files, for a text file Drivane starts: Windows' programs (Notepad,
// the system's profile functions) write CRLF, Linux's LF.
#ifdef _WIN32
inline constexpr std::string_view kNativeLineEnd = "\r\n";
#else
inline constexpr std::string_view kNativeLineEnd = "\n";
#endif

}  // namespace drivane
