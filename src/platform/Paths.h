#pragma once

#include <string>
#include <string_view>

// The one place for Drivane's path rules: where its files live and how directory paths are written.
namespace drivane::paths {

// The separator Drivane writes between a directory and a name, and every character the system reads as one
// (Windows takes "/" as well).
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
inline constexpr std::string_view kSeparators = "\\/";
#else
inline constexpr char kSeparator = '/';
inline constexpr std::string_view kSeparators = "/";
#endif

inline constexpr bool IsSeparator(char c) {
    return kSeparators.find(c) != std::string_view::npos;
}

// Linux: $XDG_CONFIG_HOME/drivane/drivane.ini (XDG_CONFIG_HOME defaults to ~/.config; a relative value is
// ignored, as the XDG base directory rules ask). Windows: %APPDATA%\Drivane\drivane.ini.
std::string SettingsFilePath();
// Linux: $XDG_DATA_HOME/drivane/drivane.bmp (XDG_DATA_HOME defaults to ~/.local/share). Windows:
// %LOCALAPPDATA%\Drivane\drivane.bmp. The converted wallpaper.
std::string ConvertedBitmapPath();
// Beside ConvertedBitmapPath: the converted wallpaper of the monitor named `monitor` when each monitor shows
// a picture of its own (the primary monitor's is ConvertedBitmapPath itself). Any name gives a safe file
// name: every byte but an ASCII letter, digit, "-" and "." is written as "_" and two hex digits, so two
// names never share a file.
std::string MonitorBitmapPath(std::string_view monitor);
// Beside ConvertedBitmapPath: the one picture made of every monitor's, for desktops that show one picture
// across all monitors.
std::string SpannedBitmapPath();
// Linux: $XDG_CACHE_HOME/drivane/picture-sizes (XDG_CACHE_HOME defaults to ~/.cache). Windows:
// %LOCALAPPDATA%\Drivane\picture-sizes. The pictures' sizes, kept so that a change need not read every
// picture's header again; it may be deleted at any time.
std::string PictureSizeCachePath();
// The folder of SettingsFilePath, for Drivane's small per-user files.
std::string ConfigDirectory();
// Beside the settings file: the pictures shown in the current round of "every picture once before
// repeating".
std::string ShownPicturesFilePath();
// Where older versions of Drivane kept their settings, whose contents a first start carries over: the root of
// drive C on Windows, which ordinary users can no longer write; "" on Linux, where there was no such place.
std::string OldSettingsFilePath();

// A root keeps its separator ("/", "C:\"), every other directory has none ("/home/ann/Pictures", "C:\Pics").
bool IsRoot(const std::string& directory);
// Directory, one separator, name; a root already ends in its separator.
std::string Join(const std::string& directory, const std::string& name);
// The extension of a path: from the last "." after the last separator to the end, dot included; "" when
// the name has no dot.
std::string Extension(const std::string& path);
// Whether the path's extension is `extension` (".bmp"), ASCII letter case ignored.
bool HasExtension(const std::string& path, std::string_view extension);
// Whether `path` names an existing directory (following symbolic links).
bool DirectoryExists(const std::string& path);

}  // namespace drivane::paths
