#pragma once

#include <functional>
#include <string>
#include <vector>

#include "library/ChangePick.h"
#include "settings/IniFile.h"
#include "wallpaper/ApplyWallpaper.h"
#include "wallpaper/Monitors.h"

namespace drivane {

// The monitors a random change gives a picture of their own: those of `session` (primary first), when
// `perMonitor` (the window's box, or PERMONITOR of the settings file) asks for a different picture on each
// monitor and there is more than one. Empty otherwise: the change shows one picture, as it always did.
std::vector<Monitor> MonitorsOfOwnPicture(bool perMonitor, const std::vector<Monitor>& session);
// The same by PERMONITOR of the settings file (off when missing), for a change without a window.
std::vector<Monitor> MonitorsOfOwnPicture(IniFile& settings, const std::vector<Monitor>& session);

// A random change with a picture for each of `monitors` (MonitorsOfOwnPicture, at least two) from
// `candidates`: none shows the picture it shows now, none shares one with another while the candidates
// allow, and each gets a picture of its own shape when there is one (PickForMonitorsChange). Whether there
// was any candidate; the pictures are applied with ApplyMonitorWallpapers.
bool ChangeOnEachMonitor(const std::vector<Monitor>& monitors, const std::vector<std::string>& candidates,
                         const std::vector<ListedFolder>& folders, bool eachOnce,
                         const std::function<int(int)>& draw, ApplyTarget& target,
                         const ApplyServices& services);

// "Previous Wallpaper" with a picture for each of `monitors`: the set the change before the last one
// showed, each monitor's own previous picture, or, for a monitor that had none, the one it shows now (the
// primary's previous picture when it shows none either). The two sets swap places, so a second call brings
// the last one back. False, and nothing applied, when there is no previous picture.
bool PreviousOnEachMonitor(const std::vector<Monitor>& monitors, ApplyTarget& target,
                           const ApplyServices& services);

}  // namespace drivane
