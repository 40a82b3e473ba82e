/*
 * Clears the stale temporaries of four files, then the old change links.
 */
#include "wallpaper/desktop/LeftoverFiles.h"

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "wallpaper/desktop/ChangeLinks.h"
#include "wallpaper/desktop/WallpaperStore.h"

namespace drivane {

void RemoveLeftoverFiles() {
    const std::string bitmap = paths::ConvertedBitmapPath();
    for (const std::string& path :
         {paths::SettingsFilePath(), paths::ShownPicturesFilePath(), WallpaperStore::DefaultPath(), bitmap}) {
        RemoveStaleTemporaries(path);
    }
    // The links share the converted bitmap's folder, the same one a refresh gives its
    // WallpaperRequest.
    RemoveEarlierChangeLinks(std::filesystem::path(bitmap).parent_path().string());
}

}  // namespace drivane
