#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/WallpaperStore.h"

namespace drivane {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Tiling wins over the style; style "2" stretches; anything else is centred.
WallpaperPlacement PlacementOf(const WallpaperValues& values) {
    if (values.tileWallpaper == "1") {
        return WallpaperPlacement::Tile;
    }
    return values.wallpaperStyle == "2" ? WallpaperPlacement::Stretch : WallpaperPlacement::Centre;
}

std::string FailureMessage(const DesktopChoice& choice, const std::vector<std::string>& refusals) {
    std::string reasons;
    for (const std::string& refusal : refusals) {
        reasons += (reasons.empty() ? "" : "; ") + refusal;
    }
    if (reasons.empty()) {
        reasons = "no desktop backend applies";
    }
    return "Cannot show the wallpaper on this desktop (" + choice.detected + "): " + reasons;
}

class LinuxDesktopWallpaper final : public DesktopWallpaper {
public:
    bool SetWallpaperFile(const std::string& path) override {
        if (!IsRegularFile(path) || !paths::HasExtension(path, ".bmp")) {
            return false;
        }
        Store().Set(kWallpaperValue, path);
        return true;
    }

    void SetWallpaperTile(bool tile) override { Store().Set(kTileWallpaperValue, tile ? "1" : "0"); }

    void SetWallpaperStretch(bool stretch) override {
        Store().Set(kWallpaperStyleValue, stretch ? "2" : "0");
    }

    bool RefreshDesktopWallpaper() override {
        const WallpaperValues values = Store().Read();
        if (values.wallpaper.empty() || !IsRegularFile(values.wallpaper)) {
            return false;  // nothing a desktop could show
        }
        const SessionEnvironment environment = SessionEnvironment::FromProcess();
        const DesktopChoice choice = ChooseDesktopBackends(backends_, environment);
        WallpaperRequest request(values.wallpaper, PlacementOf(values),
                                 std::filesystem::path(paths::ConvertedBitmapPath()).parent_path().string());
        bool taken = false;
        for (DesktopBackend* backend : choice.backends) {
            const std::size_t refusals = request.Refusals().size();
            if (backend->Apply(request)) {
                taken = true;
            } else if (request.Refusals().size() == refusals) {
                request.Refuse(std::string(backend->Name()) + " did not take the picture");
            }
        }
        if (taken) {
            failure_.Taken();
        } else {
            failure_.Refused([&] { return FailureMessage(choice, request.Refusals()); });
        }
        return taken;
    }

    std::string TakeFailureReport() override { return failure_.Take(); }

private:
    // The store's place follows the environment at each call, as the settings file's does.
    static WallpaperStore Store() { return WallpaperStore(WallpaperStore::DefaultPath()); }

    std::vector<std::unique_ptr<DesktopBackend>> backends_ = MakeDesktopBackends();
    RefreshFailure failure_;
};

}  // namespace

std::unique_ptr<DesktopWallpaper> MakeLinuxDesktopWallpaper() {
    return std::make_unique<LinuxDesktopWallpaper>();
}

}  // namespace drivane
