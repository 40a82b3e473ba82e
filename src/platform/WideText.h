#pragma once

#include <string>
#include <string_view>

// Drivane keeps text in UTF-8; the W API of Windows takes and gives UTF-16. Only the Windows build has these.
namespace drivane::wide {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// The errno value closest to a Windows error code (GetLastError), for the messages that strerror makes.
int ErrnoFromWin32(unsigned long error);

}  // namespace drivane::wide
