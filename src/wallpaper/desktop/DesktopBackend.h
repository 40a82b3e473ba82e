#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wallpaper/convert/RowSink.h"

namespace drivane {

// How the picture covers the desktop: tiled from the origin, stretched to each monitor, or centred on each
// monitor over black.
enum class WallpaperPlacement { Tile, Stretch, Centre };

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

    // Reads the variables and asks the session bus, when there is one, which desktop services run.
    static SessionEnvironment FromProcess();

    bool IsWayland() const { return !waylandDisplay.empty(); }
    bool HasX11Display() const { return !display.empty(); }
    // Whether XDG_CURRENT_DESKTOP names `desktop`; the desktop entry rules compare these names ignoring
    // case.
    bool NamesDesktop(std::string_view desktop) const;
    bool OwnsBusName(std::string_view name) const;
};

// The session bus names whose owners tell which desktop draws the background.
inline constexpr std::string_view kDesktopBusNames[] = {"org.kde.plasmashell", "org.pcmanfm.PCManFM",
                                                        "org.xfce.Xfconf", "org.xfce.xfdesktop"};

// Which signal of the session points at a desktop, strongest first. A refresh uses the backends that the
// strongest signal present points at, so a desktop named in XDG_CURRENT_DESKTOP wins over a service that
// merely runs, and the bare X root is used only when nothing else is found.
enum class Detection { DesktopName, BusName, WaylandSession, XDisplay, NotFound };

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
    // shared by all backends of this change; the links of earlier changes are removed then. Falls back to
    // the bitmap's own absolute path when no link can be made.
    const std::string& ChangingPath();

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
    std::string file_;
    WallpaperPlacement placement_;
    std::string linkFolder_;
    std::optional<std::string> changingPath_;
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
};

// DRIVANE_DESKTOP, when set, names the one backend to use. Otherwise the backends that the strongest
// signal present points at (see Detection); on a Wayland session never the X root, whose window nobody sees.
DesktopChoice ChooseDesktopBackends(const std::vector<std::unique_ptr<DesktopBackend>>& backends,
                                    const SessionEnvironment& environment);

}  // namespace drivane
