#pragma once

#include <string>
#include <string_view>

// Text in a Windows code page, such as the files that the A functions of Windows wrote in the system's ANSI
// code page, made into the UTF-8 Drivane keeps. One implementation per system (CodePageWin32.cpp,
// CodePagePosix.cpp).
namespace drivane::codepage {

inline constexpr unsigned kUtf8 = 65001;

// The code page the A functions of this system use: GetACP() on Windows; UTF-8 on Linux, whose text is
// UTF-8 already.
unsigned AnsiCodePage();

// `text`, in code page `codePage` (1252, 932, ...), as UTF-8. Never fails: a byte the code page does not
// define becomes whatever the system's converter makes of it (a replacement character at worst), as the A
// functions would have read it.
std::string ToUtf8(std::string_view text, unsigned codePage);

}  // namespace drivane::codepage
