#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "wallpaper/desktop/ChildProcess.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/DesktopCommands.h"
#include "wallpaper/desktop/EnvironmentVariable.h"

namespace drivane {

namespace {

// pcmanfm --set-wallpaper hands the request to the running desktop and ends at once (within 0.02 s when
// measured). Without a running instance it becomes one itself, never ends and ignores SIGTERM; the
// timeout ends it.
constexpr auto kTimeout = std::chrono::seconds(5);

// GLib's user runtime folder, where pcmanfm puts its socket: XDG_RUNTIME_DIR, or, in a session without one
// (no login manager made it), the user's cache folder.
std::string RuntimeFolder() {
    if (const std::string runtime = EnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime;
    }
    if (const std::string cache = EnvironmentVariable("XDG_CACHE_HOME"); cache.starts_with('/')) {
        return cache;
    }
    const std::string home = EnvironmentVariable("HOME");
    return home.empty() ? std::string() : home + "/.cache";
}

// pcmanfm's running instance listens on <runtime folder>/pcmanfm-socket--<display number>: without that
// socket a --set-wallpaper would start a desktop of its own.
bool DesktopInstanceListens() {
    const std::string runtime = RuntimeFolder();
    const char* display = std::getenv("DISPLAY");
    if (runtime.empty() || display == nullptr || *display == '\0') {
        return false;
    }
    // The display number: ":1.0" gives "1", "host:2" gives "2".
    const std::string name = display;
    std::string number = name.substr(name.rfind(':') + 1);
    number = number.substr(0, number.find('.'));
    const std::string socket = runtime + "/pcmanfm-socket--" + number;
    struct stat status {};
    return ::stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// LXDE: pcmanfm --desktop draws the desktop; a second pcmanfm with --set-wallpaper passes it the picture.
class LxdeBackend final : public DesktopBackend {
public:
    std::string_view Name() const override { return "lxde"; }

    Detection DetectedBy(const SessionEnvironment& environment) const override {
        if (environment.NamesDesktop("LXDE")) {
            return Detection::DesktopName;
        }
        // pcmanfm owns no bus name: without the name, its desktop window is what shows it runs.
        return environment.DrawnBy("pcmanfm") ? Detection::DesktopWindow : Detection::NotFound;
    }

    bool Apply(WallpaperRequest& request) override {
        if (!DesktopInstanceListens()) {
            request.Refuse("pcmanfm --desktop is not running");
            return false;
        }
        const ProcessOutcome outcome =
            RunProcess(PcmanfmArguments(request.ChangingPath(), request.Placement()),
                       std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout));
        if (!outcome.started) {
            request.Refuse(outcome.error);
            return false;
        }
        if (!outcome.finished) {
            request.Refuse("pcmanfm --set-wallpaper did not finish and was stopped");
            return false;
        }
        if (outcome.exitCode != 0) {
            request.Refuse("pcmanfm --set-wallpaper failed with exit code " +
                           std::to_string(outcome.exitCode));
            return false;
        }
        return true;
    }
};

}  // namespace

// pcmanfm --help-all: MODE=(color|stretch|fit|crop|center|tile|screen).
const char* PcmanfmMode(WallpaperPlacement placement) {
    switch (placement) {
        case WallpaperPlacement::Tile:
            return "tile";
        case WallpaperPlacement::Stretch:
            return "stretch";
        case WallpaperPlacement::Fill:
            return "crop";
        case WallpaperPlacement::Fit:
            return "fit";
        case WallpaperPlacement::Centre:
            break;
    }
    return "center";
}

std::vector<std::string> PcmanfmArguments(const std::string& path, WallpaperPlacement placement) {
    // The path is absolute (ChangingPath), so it cannot be read as an option; pcmanfm ignores relative ones.
    return {"pcmanfm", "--set-wallpaper", path, "--wallpaper-mode", PcmanfmMode(placement)};
}

std::unique_ptr<DesktopBackend> MakeLxdeBackend() {
    return std::make_unique<LxdeBackend>();
}

}  // namespace drivane
