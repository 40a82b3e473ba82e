#include <charconv>
#include <chrono>
#include <string>

#include "wallpaper/desktop/ChildProcess.h"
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
        // With a picture for each monitor: one picture made of them all, exactly the size of the desktop,
        // which pcmanfm-qt stretches across the monitors unchanged.
        const bool spanned = !request.Monitors().empty() && !request.SpannedFile().empty();
        if (!spanned && request.Placement() == WallpaperPlacement::Fill && !FillReachesTheDesktop(request)) {
            return false;
        }
        const std::string& path = spanned ? request.SpannedChangingPath() : request.ChangingPath();
        if (!PathIsUtf8For(request, path, "pcmanfm-qt")) {
            return false;
        }
        const BusReply reply = bus->Call(
            kPcmanfmQtService, "/Application", "org.pcmanfm.Application", "setWallpaper",
            g_variant_new("(ss)", path.c_str(), spanned ? "stretch" : PcmanfmQtMode(request.Placement())),
            nullptr, 5000);
        if (!reply) {
            request.Refuse("pcmanfm-qt: " + reply.error);
            return false;
        }
        return true;
    }

private:
    // Asked at each fill rather than kept: pcmanfm-qt may be upgraded and restarted while Drivane runs.
    static bool FillReachesTheDesktop(WallpaperRequest& request) {
        std::string output;
        const ProcessOutcome outcome =
            RunProcess({"pcmanfm-qt", "--version"}, std::chrono::seconds(5), output);
        if (!outcome.finished || outcome.exitCode != 0 || PcmanfmQtTakesZoom(output)) {
            return true;  // no answer: it may well take it
        }
        request.Refuse(
            "pcmanfm-qt: " + output.substr(0, output.find('\n')) +
            " cannot fill the screen (it drops the mode \"zoom\" it is sent); choose Fit or Exactly");
        return false;
    }
};

}  // namespace

bool PcmanfmQtTakesZoom(std::string_view versionOutput) {
    // pcmanfm-qt --version prints "pcmanfm-qt <major>.<minor>.<patch>", after whatever Qt warned about.
    constexpr std::string_view kName = "pcmanfm-qt ";
    const std::size_t at = versionOutput.rfind(kName);
    if (at == std::string_view::npos) {
        return true;
    }
    const std::string_view version = versionOutput.substr(at + kName.size());
    const char* const end = version.data() + version.size();
    int major = 0;
    int minor = 0;
    const auto [dot, majorError] = std::from_chars(version.data(), end, major);
    if (majorError != std::errc() || dot == end || *dot != '.' ||
        std::from_chars(dot + 1, end, minor).ec != std::errc()) {
        return true;
    }
    return major > 1 || (major == 1 && minor >= 4);
}

// pcmanfm-qt --help: MODE=(color|stretch|fit|center|tile|zoom). Releases before 1.4 list zoom there but their
// bus call drops it (it takes only color, stretch, fit, center and tile), keeping the mode they had: seen on
// 1.2.1, a desktop that showed no picture yet then shows none. So fill is refused there, with a reason.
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
