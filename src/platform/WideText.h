#pragma once

#include <string>
#include <string_view>

// Drivane keeps text in UTF-8; the W API of Windows takes and gives UTF-16. Only the Windows build has these.
namespace drivane::wide {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// A path for the W file calls. Short paths stay as they are; longer ones, which the plain form cannot reach
// (MAX_PATH), take the \\?\ form, made absolute and canonical first because that form skips the system's
// own clean-up ("/" and ".." included). The paths Drivane keeps and shows never carry the prefix.
std::wstring SystemPath(std::string_view path);

// The errno value closest to a Windows error code (GetLastError), for the messages that strerror makes.
int ErrnoFromWin32(unsigned long error);

}  // namespace drivane::wide
