#pragma once

#include <functional>
#include <vector>

#include "wallpaper/ApplyWallpaper.h"
#include "wallpaper/Monitors.h"

namespace drivane {

// One random change with the stored settings and no window, for a command-line change while no Drivane
// runs: the listed folders, the enabled picture types, and never the current picture again while there is
// another, as the window's change does, in the round of "every picture once" when the settings ask for it.
// Errors are thrown as there; finding no picture at all is one too (the window shows that nothing changed, a
// script has only the exit status).
// With a different picture on each monitor in the settings, each of `monitors()` gets its own.
void ChangeOnce(const ApplyServices& services,
                const std::function<std::vector<Monitor>()>& monitors = SessionMonitors);

}  // namespace drivane
