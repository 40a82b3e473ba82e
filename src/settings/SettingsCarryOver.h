#pragma once

#include <string>

namespace drivane {

// On a first start, when there is no settings file at `current` yet, the settings an older Drivane kept at
// `old` are carried over there (atomically, like every write); the old file stays where it is. The older
// Drivane wrote through the system's A functions, in the ANSI code page `ansiCodePage`, so its text is
// converted to the UTF-8 of Drivane's own files; a file with a byte-order mark (UTF-8, or UTF-16 LE as
// Notepad saves it) already says its encoding and is copied as it is. Nothing happens when `old` is "" or
// missing, or `current` exists. A failed copy is not reported: the start goes on with the defaults and the
// next start tries again. Returns whether the settings were carried over.
bool CarryOverOldSettings(const std::string& old, const std::string& current, unsigned ansiCodePage);

}  // namespace drivane
