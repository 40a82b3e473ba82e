/*
 * Keeps the wallpaper's path, tiling and style in the store and checks the path against the file
 * system both when it is set and when it is read back.
 */
#include "wallpaper/desktop/StoredWallpaper.h"

#include <sys/stat.h>

#include "platform/Paths.h"

namespace drivane::stored_wallpaper {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The store's place follows the environment at each call, as the settings file's does.
WallpaperStore Store() {
    return WallpaperStore(WallpaperStore::DefaultPath());
}

}  // namespace

bool SetFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file passes, while a directory named
    // like a bitmap does not.
    if (!IsRegularFile(path) || !paths::HasExtension(path, ".bmp")) {
        return false;
    }
    Store().Set(kWallpaperValue, path);
    return true;
}

void SetTile(bool tile) {
    Store().Set(kTileWallpaperValue, tile ? "1" : "0");
}

void SetStretch(bool stretch, StretchMode mode) {
    Store().Set(kWallpaperStyleValue, WallpaperStyleValue(stretch, mode));
}

std::optional<WallpaperValues> Showable() {
    WallpaperValues values = Store().Read();
    // The file may have gone since SetFile accepted it, so its existence is checked again.
    if (values.wallpaper.empty() || !IsRegularFile(values.wallpaper)) {
        return std::nullopt;
    }
    return values;
}

}  // namespace drivane::stored_wallpaper
