#pragma once

#include <functional>
#include <string>
#include <string_view>

// The autostart entry that starts Drivane at login on Linux: a desktop entry file in an autostart folder,
// read by freedesktop.org's autostart rules with the keys of an ordinary desktop entry.
namespace drivane::autostart {

// The file name, the same in every autostart folder: a user's file hides a system-wide one of that name.
inline constexpr std::string_view kFileName = "drivane.desktop";

// The entry that starts the program at `programPath` with no arguments.
std::string EntryText(const std::string& programPath);
// An entry that only switches off a system-wide entry of the same name.
std::string HiddenEntryText();

// Whether a session would start the entry: not when its [Desktop Entry] group says Hidden=true or
// X-GNOME-Autostart-enabled=false, nor when its TryExec names a program that `isExecutable` denies.
bool IsEntryEnabled(std::string_view text, const std::function<bool(const std::string& path)>& isExecutable);

// `path` as one argument of an Exec value, written as it stands in the file: quoted where the desktop entry
// format reserves one of its characters, "%" doubled, and the string escapes applied on top.
std::string ExecArgument(const std::string& path);

}  // namespace drivane::autostart
