#pragma once

#include <string>
#include <vector>

// The XDG base directories that Drivane's Linux files live under.
namespace drivane::xdg {

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (a relative value is ignored, as the
// XDG base directory rules ask).
std::string ConfigHome();
// $XDG_DATA_HOME, or ~/.local/share.
std::string DataHome();
// $XDG_CACHE_HOME, or ~/.cache: files that can be made again.
std::string CacheHome();
// The system-wide configuration folders, most important first: $XDG_CONFIG_DIRS split at ":", relative
// entries left out; /etc/xdg when that leaves none.
std::vector<std::string> ConfigDirs();

}  // namespace drivane::xdg
