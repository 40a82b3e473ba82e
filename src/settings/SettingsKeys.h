#pragma once

#include <string_view>

// The settings file's sections and keys, one table that every reader and writer uses. The program writes
// and reads every name in upper case.
namespace drivane::keys {

inline constexpr std::string_view kDrivane = "DRIVANE";
inline constexpr std::string_view kDirectories = "DIRECTORIES";
inline constexpr std::string_view kChecked = "CHECKED";

// Directory entries are DIR<n> in both DIRECTORIES (the path) and CHECKED (the check mark).
inline constexpr std::string_view kDirPrefix = "DIR";
// The value that marks no directory, also the default of a missing DIR<n>.
inline constexpr std::string_view kNoDirectory = "N/A";

struct BoolKey {
    std::string_view name;
    bool startDefault;
};
struct IntKey {
    std::string_view name;
    int startDefault;
};
struct StringKey {
    std::string_view name;
    std::string_view startDefault;
};

// Section DRIVANE, with the default start-up uses when the key is missing or unreadable.
inline constexpr BoolKey kTile{"TILE", false};
inline constexpr BoolKey kStretch{"STRETCH", false};
// How a stretched wallpaper is stretched: 0 exactly, 1 fill, 2 fit (wallpaper/StretchMode.h).
inline constexpr IntKey kStretchMode{"STRETCHMODE", 0};
inline constexpr BoolKey kAutoClose{"AUTOCLOSE", false};
inline constexpr BoolKey kAutoChange{"AUTOCHANGE", false};
inline constexpr BoolKey kActiveDesktop{"ACTIVEDESKTOP", false};
inline constexpr BoolKey kTimedChange{"TIMEDCHANGE", false};
inline constexpr IntKey kChangeTime{"CHANGETIME", -1};
inline constexpr StringKey kActualFile{"ACTUALFILE", "N/A."};
inline constexpr StringKey kLastFile{"LASTFILE", "N/A."};
inline constexpr BoolKey kDoBmp{"DOBMP", true};
inline constexpr BoolKey kDoGif{"DOGIF", true};
inline constexpr BoolKey kDoJpg{"DOJPG", true};
// Types added later; an older settings file lacks them and gains them on.
inline constexpr BoolKey kDoPng{"DOPNG", true};
inline constexpr BoolKey kDoWebp{"DOWEBP", true};
inline constexpr BoolKey kDoHeic{"DOHEIC", true};
inline constexpr IntKey kCloseTime{"CLOSETIME", 30};
// Show every picture once before repeating (library/ShuffleRound.h); off in an older settings file.
inline constexpr BoolKey kShuffle{"SHUFFLE", false};
// A different picture on each monitor (wallpaper/MonitorChange.h); off in an older settings file.
inline constexpr BoolKey kPerMonitor{"PERMONITOR", false};
// The picture each monitor other than the primary shows, by the monitor's name.
inline constexpr std::string_view kMonitors = "MONITORS";
// What each of them showed before, for "Previous Wallpaper"; empty for nothing.
inline constexpr std::string_view kPreviousMonitors = "PREVIOUSMONITORS";
// Date-time; its default is the time of reading.
inline constexpr std::string_view kLastChanged = "LASTCHANGED";

// Right after TiledClick and StretchedClick write their key they read it back, with these defaults.
inline constexpr bool kTileReadBackDefault = false;
inline constexpr bool kStretchReadBackDefault = true;

}  // namespace drivane::keys
