#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wallpaper/DesktopWallpaper.h"
#include "wallpaper/convert/RowSink.h"

namespace drivane {

// How the picture covers the desktop: tiled from the origin, stretched to each monitor, centred on each
// monitor over black, or scaled in its own proportions to each monitor, either to cover it (Fill, the
// overflow cut off) or to show whole (Fit, the rest of the monitor as around a centred picture).
enum class WallpaperPlacement { Tile, Stretch, Centre, Fill, Fit };

// A window that draws a desktop over the X root window, by the names of the program behind it.
struct DesktopWindow {
    std::string instance{};   // WM_CLASS instance, e.g. "pcmanfm"
    std::string className{};  // WM_CLASS class, e.g. "Pcmanfm"
    std::string program{};    // the process named by _NET_WM_PID, e.g. "pcmanfm"; empty when unknown

    // Whether any of the names is `name`, ignoring case.
    bool IsOf(std::string_view name) const;
    // The program's name for messages: the process's, else the window's class or instance.
    std::string Name() const;
};

// What the session's environment says about the running desktop. Read once per refresh, so that every
// backend decides on the same facts.
struct SessionEnvironment {
    std::string waylandDisplay{};    // WAYLAND_DISPLAY
    std::string display{};           // DISPLAY
    std::string currentDesktop{};    // XDG_CURRENT_DESKTOP: a ":"-separated list of desktop names
    std::string chosenBackend{};     // DRIVANE_DESKTOP: a backend's Name(), chosen by hand
    std::string swaySocket{};        // SWAYSOCK
    std::string hyprlandInstance{};  // HYPRLAND_INSTANCE_SIGNATURE
    // Of the desktop services Drivane looks for (kDesktopBusNames), those owned on the session bus.
    std::vector<std::string> ownedBusNames{};
    // On an X session, the windows that draw the desktop over the root window (see FindDesktopWindows).
    std::vector<DesktopWindow> desktopWindows{};

    // Reads the variables and asks the session bus, when there is one, which desktop services run.
    // On an X session it also looks for desktop windows.
    static SessionEnvironment FromProcess();

    bool IsWayland() const { return !waylandDisplay.empty(); }
    bool HasX11Display() const { return !display.empty(); }
    // Whether XDG_CURRENT_DESKTOP names `desktop`; the desktop entry rules compare these names ignoring
    // case.
    bool NamesDesktop(std::string_view desktop) const;
    bool OwnsBusName(std::string_view name) const;
    // Whether a desktop window of the program `program` covers the root.
    bool DrawnBy(std::string_view program) const;
};

// The session bus names whose owners tell which desktop draws the background.
inline constexpr std::string_view kDesktopBusNames[] = {"org.kde.plasmashell", "org.pcmanfm.PCManFM",
                                                        "org.xfce.Xfconf", "org.xfce.xfdesktop"};

// Which signal of the session points at a desktop, strongest first. A refresh uses the backends that the
// strongest signal present points at, so a desktop named in XDG_CURRENT_DESKTOP wins over the program seen
// drawing the desktop, which wins over a service that merely runs (a file manager may own a desktop's bus
// name without drawing any desktop), and the bare X root is used only when nothing else is found.
enum class Detection { DesktopName, DesktopWindow, BusName, WaylandSession, XDisplay, NotFound };

class DesktopBackend;

// One wallpaper change as the backends receive it.
class WallpaperRequest {
public:
    // `linkFolder` is where ChangingPath() makes its links.
    WallpaperRequest(std::string file, WallpaperPlacement placement, std::string linkFolder)
        : file_(std::move(file)), placement_(placement), linkFolder_(std::move(linkFolder)) {}

    // The bitmap's path as stored.
    const std::string& File() const { return file_; }
    WallpaperPlacement Placement() const { return placement_; }

    // An absolute path to the same bitmap under a name that no earlier change handed out. Desktops that
    // keep their settings in GSettings do nothing when the picture setting is written with the value it
    // already holds, and Drivane always rewrites the bitmap at one path; a fresh name makes them load the
    // new picture. Made on first use (a hard link, or a symbolic link where a hard link is refused),
    // shared by all backends of this change. Falls back to the bitmap's own absolute path when no link can
    // be made. A backend asks for it only when it is about to hand it to its desktop.
    const std::string& ChangingPath() { return ChangingPathOf(file_, changingPath_); }

    // Each monitor's own picture, primary first, when the change gives every monitor one; empty for a
    // change of one picture on every monitor (then File() is all there is).
    const std::vector<MonitorWallpaper>& Monitors() const { return monitors_; }
    void SetMonitors(std::vector<MonitorWallpaper> monitors) {
        monitors_ = std::move(monitors);
        monitorChangingPaths_.assign(monitors_.size(), std::nullopt);
    }
    // The bitmap of Monitors()[index] under a name no earlier change handed out, as ChangingPath gives
    // File(), for the desktops that take each monitor's picture by path.
    // The primary's bitmap is File() and has its link.
    const std::string& MonitorChangingPath(std::size_t index) {
        const std::string& bitmap = monitors_.at(index).bitmap;
        return bitmap == file_ ? ChangingPath() : ChangingPathOf(bitmap, monitorChangingPaths_.at(index));
    }

    // For the desktops that show one picture across all monitors: the monitors' pictures made into one
    // (SpannedPicture.h) beside the bitmap, made on first use and shared by all backends of this change.
    // Empty without Monitors(), or when it could not be made.
    const std::string& SpannedFile();
    // SpannedFile under a name no earlier change handed out, as ChangingPath gives File().
    const std::string& SpannedChangingPath() { return ChangingPathOf(SpannedFile(), spannedChangingPath_); }

    // Ends the change once every backend had it. Taken: the links of earlier changes go, as no desktop
    // shows them any more. Refused: this change's link goes, and the earlier ones stay, as a desktop that
    // is down now shows the last of them again when it comes back.
    void Conclude(bool taken);

    // What `backend` gathered from the rows of this change's picture while the bitmap was written (see
    // DesktopBackend::GatherRows); null when it gathered nothing, or the refresh is not a change's.
    convert::RowSink* GatheredBy(const DesktopBackend& backend) const {
        for (const auto& [gatherer, rows] : gathered_) {
            if (gatherer == &backend) {
                return rows;
            }
        }
        return nullptr;
    }
    void AddGathered(const DesktopBackend& backend, convert::RowSink& rows) {
        gathered_.emplace_back(&backend, &rows);
    }

    // Why a backend did not take the picture, for the message a refresh gives when no desktop took it.
    void Refuse(std::string reason) { refusals_.push_back(std::move(reason)); }
    const std::vector<std::string>& Refusals() const { return refusals_; }

private:
    const std::string& ChangingPathOf(const std::string& file, std::optional<std::string>& changingPath);

    std::string file_;
    WallpaperPlacement placement_;
    std::string linkFolder_;
    std::optional<std::string> changingPath_;
    std::vector<MonitorWallpaper> monitors_;
    std::vector<std::optional<std::string>> monitorChangingPaths_;
    std::optional<std::string> spannedFile_;
    std::optional<std::string> spannedChangingPath_;
    std::optional<std::uint64_t> number_;  // this change's link number, chosen with its first link
    std::uint64_t nextPart_ = 0;
    std::vector<std::string> links_;    // this change's links, once made
    std::vector<std::string> earlier_;  // the links of earlier changes, found when it was made
    std::vector<std::string> refusals_;
    std::vector<std::pair<const DesktopBackend*, convert::RowSink*>> gathered_;
};

// One desktop that can show a wallpaper. Each desktop's backend lives in its own file.
class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;
    // A short name, for tests and diagnostics.
    virtual std::string_view Name() const = 0;
    // Which signal of the session points at this desktop; Detection::NotFound when none does.
    virtual Detection DetectedBy(const SessionEnvironment& environment) const = 0;
    // Shows the picture; whether the desktop took it. A refusing desktop says why (request.Refuse),
    // returns false and never throws.
    virtual bool Apply(WallpaperRequest& request) = 0;
    // For a backend that draws the picture itself: before a change's conversion, what takes the picture's
    // rows as the converter stores them, for a change shown with `placement`; Apply then uses what it
    // gathered (request.GatheredBy) instead of reading the bitmap back. Null for a backend that hands the
    // bitmap's path to its desktop, or when the desktop cannot be reached now.
    virtual std::unique_ptr<convert::RowSink> GatherRows(WallpaperPlacement placement) {
        (void)placement;
        return nullptr;
    }
};

// The backends of each desktop (one file each).
std::unique_ptr<DesktopBackend> MakeX11RootBackend();
std::unique_ptr<DesktopBackend> MakeGnomeBackend();
std::unique_ptr<DesktopBackend> MakeCinnamonBackend();
std::unique_ptr<DesktopBackend> MakeMateBackend();
std::unique_ptr<DesktopBackend> MakeKdeBackend();
std::unique_ptr<DesktopBackend> MakeXfceBackend();
std::unique_ptr<DesktopBackend> MakeLxqtBackend();
std::unique_ptr<DesktopBackend> MakeLxdeBackend();
std::unique_ptr<DesktopBackend> MakeWlrootsBackend();

// Every backend Drivane knows, in the order a refresh tries them.
std::vector<std::unique_ptr<DesktopBackend>> MakeDesktopBackends();

// The backends a refresh hands the picture to, and a short account of what was found, for messages.
struct DesktopChoice {
    std::vector<DesktopBackend*> backends;
    std::string detected;  // e.g. "xfce, from XDG_CURRENT_DESKTOP=XFCE"
    std::string refusal;   // why no backend can be used, when one was found but cannot be
};

// DRIVANE_DESKTOP, when set, names the one backend to use. Otherwise the backends that the strongest
// signal present points at (see Detection); on a Wayland session never the X root, whose window nobody sees.
// Never the X root under a desktop window either: a desktop that Drivane cannot reach is refused, not
// drawn behind.
DesktopChoice ChooseDesktopBackends(const std::vector<std::unique_ptr<DesktopBackend>>& backends,
                                    const SessionEnvironment& environment);

}  // namespace drivane
