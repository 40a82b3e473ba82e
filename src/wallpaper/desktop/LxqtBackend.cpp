#include "wallpaper/desktop/DesktopBus.h"

#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/DesktopCommands.h"

namespace drivane {

namespace {

constexpr const char* kPcmanfmQtService = "org.pcmanfm.PCManFM";

// LXQt: pcmanfm-qt --desktop draws the desktop and takes a wallpaper over D-Bus (the call its own
// --set-wallpaper option forwards to a running instance). It answers nothing about the outcome and skips
// a path equal to the one it shows, so it is handed the request's fresh name.
class LxqtBackend final : public DesktopBackend {
public:
    std::string_view Name() const override { return "lxqt"; }

    Detection DetectedBy(const SessionEnvironment& environment) const override {
        if (environment.NamesDesktop("LXQt")) {
            return Detection::DesktopName;
        }
        if (environment.DrawnBy("pcmanfm-qt")) {
            return Detection::DesktopWindow;
        }
        return environment.OwnsBusName(kPcmanfmQtService) ? Detection::BusName : Detection::NotFound;
    }

    bool Apply(WallpaperRequest& request) override {
        // The change's link is made only for a desktop that can take it (see WallpaperRequest::Conclude).
        const std::optional<SessionBus> bus = BusWithService(request, kPcmanfmQtService, "pcmanfm-qt");
        if (!bus) {
            return false;
        }
        const std::string& path = request.ChangingPath();
        if (!PathIsUtf8For(request, path, "pcmanfm-qt")) {
            return false;
        }
        const BusReply reply =
            bus->Call(kPcmanfmQtService, "/Application", "org.pcmanfm.Application", "setWallpaper",
                      g_variant_new("(ss)", path.c_str(), PcmanfmQtMode(request.Placement())), nullptr, 5000);
        if (!reply) {
            request.Refuse("pcmanfm-qt: " + reply.error);
            return false;
        }
        return true;
    }
};

}  // namespace

// pcmanfm-qt --help: MODE=(color|stretch|fit|center|tile|zoom). Releases before 1.4 list zoom there but drop
// it when it comes over the bus, keeping the mode they had.
const char* PcmanfmQtMode(WallpaperPlacement placement) {
    switch (placement) {
        case WallpaperPlacement::Tile:
            return "tile";
        case WallpaperPlacement::Stretch:
            return "stretch";
        case WallpaperPlacement::Fill:
            return "zoom";
        case WallpaperPlacement::Fit:
            return "fit";
        case WallpaperPlacement::Centre:
            break;
    }
    return "center";
}

std::unique_ptr<DesktopBackend> MakeLxqtBackend() {
    return std::make_unique<LxqtBackend>();
}

}  // namespace drivane
