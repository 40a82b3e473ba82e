#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "wallpaper/desktop/LeftoverFiles.h"

namespace drivane {

// On Windows only the atomic replacements leave anything behind: the temporaries of the settings file, the
// round of shown pictures and the converted bitmap.
void RemoveLeftoverFiles() {
    for (const std::string& path :
         {paths::SettingsFilePath(), paths::ShownPicturesFilePath(), paths::ConvertedBitmapPath()}) {
        RemoveStaleTemporaries(path);
    }
}

}  // namespace drivane
