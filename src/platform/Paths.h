#pragma once

#include <string>
#include <string_view>

// The one place for Drivane's path rules: where its files live and how directory paths are written.
namespace drivane::paths {

// The separator between a directory and a name.
inline constexpr char kSeparator = '/';

// $XDG_CONFIG_HOME/drivane/drivane.ini (XDG_CONFIG_HOME defaults to ~/.config; a relative value is
// ignored, as the XDG base directory rules ask).
std::string SettingsFilePath();
// $XDG_DATA_HOME/drivane/drivane.bmp (XDG_DATA_HOME defaults to ~/.local/share): the converted wallpaper.
std::string ConvertedBitmapPath();
// $XDG_CONFIG_HOME/drivane: the folder for Drivane's small per-user files.
std::string ConfigDirectory();

// A root keeps its separator ("/"), every other directory has none ("/home/ann/Pictures").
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
