#pragma once

#include <string>

#include "platform/Errors.h"

namespace drivane {

// The desktop wallpaper setter: keeps the wallpaper file, tiling and style in the per-user store and asks
// the running desktop to apply them. Callers write the values that changed, then refresh once.
class DesktopWallpaper {
public:
    virtual ~DesktopWallpaper() = default;
    // Stores the path when it names an existing .bmp file; false (nothing stored) otherwise.
    virtual bool SetWallpaperFile(const std::string& path) = 0;
    virtual void SetWallpaperTile(bool tile) = 0;
    virtual void SetWallpaperStretch(bool stretch) = 0;
    // Applies the stored values to the running desktop; whether any desktop took them.
    virtual bool RefreshDesktopWallpaper() = 0;
    // After a refresh that no desktop took: "Cannot show the wallpaper on this desktop (...): ...", handed
    // out once per run. Empty when the last refresh was taken or the failure was reported already.
    virtual std::string TakeFailureReport() { return {}; }
};

// Ends a change that no desktop showed with the error report: called after the change's other steps, so
// the bitmap, the settings and the labels are written all the same.
inline void ReportDesktopFailure(DesktopWallpaper& desktop) {
    if (std::string failure = desktop.TakeFailureReport(); !failure.empty()) {
        throw Exception(failure);
    }
}

}  // namespace drivane
