#pragma once

#include "wallpaper/ApplyWallpaper.h"

namespace drivane {

// One random change with the stored settings and no window, for a command-line change while no Drivane
// runs: the listed folders, the enabled picture types, and never the current picture again while there is
// another, as the window's change does, in the round of "every picture once" when the settings ask for it.
// Errors are thrown as there; finding no picture at all is one too (the window shows that nothing changed, a
// script has only the exit status).
void ChangeOnce(const ApplyServices& services);

}  // namespace drivane
