#pragma once

#include <string>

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
};

// Stands in until the desktop backends exist: stores nothing and applies nothing.
class NoDesktopWallpaper final : public DesktopWallpaper {
public:
    bool SetWallpaperFile(const std::string&) override { return false; }
    void SetWallpaperTile(bool) override {}
    void SetWallpaperStretch(bool) override {}
    bool RefreshDesktopWallpaper() override { return false; }
};

}  // namespace drivane
