#include "wallpaper/desktop/DesktopWallpaperFactory.h"

#include <utility>

namespace drivane {

namespace {

// Stands in until the Windows setter (the registry values and SystemParametersInfo) is built in: it keeps
// nothing, and every refresh fails with a report that says so, so no change claims a wallpaper it did not
// show.
class MissingDesktopWallpaper final : public DesktopWallpaper {
public:
    bool SetWallpaperFile(const std::string& /*path*/) override { return false; }
    void SetWallpaperTile(bool /*tile*/) override {}
    void SetWallpaperStretch(bool /*stretch*/) override {}
    bool RefreshDesktopWallpaper() override {
        report_ = "Cannot show the wallpaper on this desktop (Windows): this build has no wallpaper setter";
        return false;
    }
    std::string TakeFailureReport() override { return std::exchange(report_, {}); }

private:
    std::string report_;
};

}  // namespace

std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaper() {
    return std::make_unique<MissingDesktopWallpaper>();
}

}  // namespace drivane
