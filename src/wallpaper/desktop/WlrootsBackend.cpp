#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

#include "platform/AtomicFile.h"
#include "wallpaper/desktop/ChildProcess.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/DesktopCommands.h"

namespace drivane {

namespace {

// swaybg draws its first frame within a few tenths of a second of starting (0.2-0.35 s measured under
// headless sway); it is given this long before the previous one is stopped, and it ends at once when the
// compositor offers no layer-shell.
constexpr auto kDrawTime = std::chrono::milliseconds(1000);

// The wallpaper clients a compositor's configuration commonly starts. The compositor stacks the oldest
// background surface on top, so one of these started before Drivane hides Drivane's swaybg.
const std::set<std::string, std::less<>> kWallpaperClients = {
    "swaybg", "swww-daemon", "awww-daemon", "hyprpaper", "wpaperd", "wbg", "mpvpaper"};

std::string ReadSmallFile(const std::string& path) {
    std::string contents;
    ReadWholeFile(path, contents);
    return contents;
}

std::string CommandName(pid_t pid) {
    std::string name = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

std::optional<pid_t> PidIn(std::string_view text) {
    while (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 1) {
        return std::nullopt;
    }
    return pid;
}

// Whether the process has ended and only waits to be reaped (state Z or X in /proc/<pid>/stat, after the
// command name in parentheses).
bool Ended(pid_t pid) {
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
           stat[close + 2] == 'X';
}

// Whether the process talks to this session's compositor: the same WAYLAND_DISPLAY in the same
// XDG_RUNTIME_DIR (a client started by the compositor inherits both). Another session of the same user
// has its own.
bool OnThisDisplay(pid_t pid) {
    const std::string environment = ReadSmallFile("/proc/" + std::to_string(pid) + "/environ");
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
        const std::string wanted = std::string(name) + "=";
        for (std::size_t start = 0; start < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', start), environment.size());
            if (std::string_view(environment).substr(start, end - start).starts_with(wanted)) {
                return environment.substr(start + wanted.size(), end - start - wanted.size());
            }
            start = end + 1;
        }
        return std::nullopt;
    };
    const auto own = [](const char* name) -> std::optional<std::string> {
        const char* text = std::getenv(name);
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    };
    return value("WAYLAND_DISPLAY") == own("WAYLAND_DISPLAY") &&
           value("XDG_RUNTIME_DIR") == own("XDG_RUNTIME_DIR");
}

// The user's wallpaper clients on this compositor other than Drivane's own: "swaybg (pid 123)".
std::vector<std::string> OtherWallpaperClients(pid_t current, std::optional<pid_t> previous) {
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<pid_t> pid = PidIn(entry->path().filename().string());
        struct stat status {};
        if (!pid || *pid == current || pid == previous || ::stat(entry->path().c_str(), &status) != 0 ||
            status.st_uid != ::getuid()) {
            continue;
        }
        const std::string name = CommandName(*pid);
        if (kWallpaperClients.contains(name) && !Ended(*pid) && OnThisDisplay(*pid)) {
            found.push_back(name + " (pid " + std::to_string(*pid) + ")");
        }
    }
    return found;
}

std::string LastLine(const std::string& path) {
    std::string text = ReadSmallFile(path);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// wlroots compositors (sway, Hyprland, river, labwc, Wayfire) draw no wallpaper of their own: a layer-shell
// client does. Drivane starts swaybg with an argument vector (never through `swaymsg output * bg`, which
// passes the file name through wordexp and so runs a "$(...)" in it). A one-shot run ends soon after, so
// swaybg runs in a session of its own; its pid is kept in $XDG_RUNTIME_DIR/drivane/ so that the next
// change, in this run or a later one, can stop it once the new one has drawn (no grey flash between).
class WlrootsBackend final : public DesktopBackend {
public:
    std::string_view Name() const override { return "wlroots"; }

    Detection DetectedBy(const SessionEnvironment& environment) const override {
        for (const std::string_view desktop : {"sway", "Hyprland", "river", "labwc", "Wayfire", "wlroots"}) {
            if (environment.NamesDesktop(desktop)) {
                return Detection::DesktopName;
            }
        }
        // An unknown Wayland compositor may offer layer-shell; swaybg finds out at once.
        return environment.IsWayland() || !environment.swaySocket.empty() ||
                       !environment.hyprlandInstance.empty()
                   ? Detection::WaylandSession
                   : Detection::NotFound;
    }

    // Every output shows the one picture, unless the change gives each monitor its own.
    static std::vector<SwaybgOutput> Outputs(WallpaperRequest& request) {
        if (request.Monitors().empty()) {
            return {{"*", request.ChangingPath()}};
        }
        std::vector<SwaybgOutput> outputs;
        for (const MonitorWallpaper& monitor : request.Monitors()) {
            outputs.push_back({monitor.name, monitor.bitmap});
        }
        return outputs;
    }

    bool Apply(WallpaperRequest& request) override {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            request.Refuse("XDG_RUNTIME_DIR is not set");
            return false;
        }
        const std::string folder = std::string(runtime) + "/drivane";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string pidFile = folder + "/swaybg.pid";
        const std::string logFile = folder + "/swaybg.log";

        std::string failure;
        const std::optional<pid_t> started =
            StartDetached(SwaybgArguments(Outputs(request), request.Placement()), logFile, failure);
        if (!started) {
            request.Refuse(failure);
            return false;
        }
        int exitCode = 0;
        if (!StillRunning(*started, kDrawTime, exitCode)) {
            request.Refuse("swaybg ended with exit code " + std::to_string(exitCode) + " (" +
                           LastLine(logFile) + "); the compositor may offer no layer-shell for a wallpaper");
            return false;
        }

        const std::optional<pid_t> previous = PidIn(ReadSmallFile(pidFile));
        if (!WriteFileAtomically(pidFile, std::to_string(*started) + "\n")) {
            ::kill(*started, SIGTERM);
            request.Refuse("cannot write " + pidFile);
            return false;
        }
        // The pid may have been handed to another program since; only a swaybg is stopped.
        if (previous && *previous != *started && CommandName(*previous) == "swaybg") {
            ::kill(*previous, SIGTERM);
            // Reaped when this run started it; another run's swaybg is not our child and returns at once.
            int ignored = 0;
            StillRunning(*previous, std::chrono::milliseconds(500), ignored);
        }

        if (const std::vector<std::string> others = OtherWallpaperClients(*started, previous);
            !others.empty()) {
            std::string names;
            for (const std::string& other : others) {
                names += (names.empty() ? "" : ", ") + other;
            }
            request.Refuse(
                "another wallpaper client, " + names +
                ", started earlier, stays on top of Drivane's swaybg; stop it or remove it from the "
                "compositor's configuration");
            return false;
        }
        return true;
    }
};

}  // namespace

// swaybg --help: stretch, fit, fill, center, tile, or solid_color.
const char* SwaybgMode(WallpaperPlacement placement) {
    switch (placement) {
        case WallpaperPlacement::Tile:
            return "tile";
        case WallpaperPlacement::Stretch:
            return "stretch";
        case WallpaperPlacement::Fill:
            return "fill";
        case WallpaperPlacement::Fit:
            return "fit";
        case WallpaperPlacement::Centre:
            break;
    }
    return "center";
}

std::vector<std::string> SwaybgArguments(const std::string& path, WallpaperPlacement placement) {
    return SwaybgArguments(std::vector<SwaybgOutput>{{"*", path}}, placement);
}

std::vector<std::string> SwaybgArguments(const std::vector<SwaybgOutput>& outputs,
                                         WallpaperPlacement placement) {
    std::vector<std::string> arguments = {"swaybg"};
    for (const auto& [output, path] : outputs) {
        // Each -o starts an output's own options.
        arguments.insert(arguments.end(), {"-o", output, "-i", path, "-m", SwaybgMode(placement)});
        if (placement == WallpaperPlacement::Centre || placement == WallpaperPlacement::Fit) {
            // Without a colour the surround stays transparent and the compositor's own grey shows.
            arguments.insert(arguments.end(), {"-c", "#000000"});
        }
    }
    return arguments;
}

std::unique_ptr<DesktopBackend> MakeWlrootsBackend() {
    return std::make_unique<WlrootsBackend>();
}

}  // namespace drivane
