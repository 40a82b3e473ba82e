#pragma once

namespace drivane {

// Removes what interrupted runs left behind: temporary files of the settings file, the round of shown
// pictures, the per-user wallpaper store and the converted bitmap (a kill or a crash during their
// replacement), and change links beyond the one the desktop shows. Temporaries that another running Drivane
// still writes are left alone. Call once at start, before anything is written.
void RemoveLeftoverFiles();

}  // namespace drivane
