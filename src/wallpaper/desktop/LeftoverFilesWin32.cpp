#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "wallpaper/desktop/LeftoverFiles.h"

namespace drivane {

// On Windows only the atomic replacements leave anything behind: the temporaries of the settings file and
// the converted bitmap.
void RemoveLeftoverFiles() {
    for (const std::string& path : {paths::SettingsFilePath(), paths::ConvertedBitmapPath()}) {
        RemoveStaleTemporaries(path);
    }
}

}  // namespace drivane
