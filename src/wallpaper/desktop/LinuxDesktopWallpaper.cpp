/*
 * Turns the stored wallpaper file, tiling and style into one request and offers it to the desktop
 * backends chosen for the session. Setting those values shows nothing by itself; a refresh reads
 * them back and applies them. A change may first gather the picture's rows in a sink that also
 * keeps the session, then refresh from that sink so both steps choose from the same session. A
 * refresh succeeds when at least one backend takes the picture; otherwise the refusals go into the
 * failure report.
 */
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/StoredWallpaper.h"

namespace drivane {

namespace {

// Tiling wins over the style; style "2" stretches, "10" fills, "6" fits; anything else is centred.
WallpaperPlacement PlacementOf(const WallpaperValues& values) {
    if (values.tileWallpaper == "1") {
        return WallpaperPlacement::Tile;
    }
    const std::string& style = values.wallpaperStyle;
    if (style == WallpaperStyleValue(true, StretchMode::Exactly)) {
        return WallpaperPlacement::Stretch;
    }
    if (style == WallpaperStyleValue(true, StretchMode::Fill)) {
        return WallpaperPlacement::Fill;
    }
    if (style == WallpaperStyleValue(true, StretchMode::Fit)) {
        return WallpaperPlacement::Fit;
    }
    return WallpaperPlacement::Centre;
}

// Goes through the same strings and rules as the stored values, so the placement that rows are
// gathered for can be compared with the one a refresh reads back. Tiling wins here too: tile and
// stretch both true give Tile.
WallpaperPlacement PlacementOf(bool tile, bool stretch, StretchMode mode) {
    return PlacementOf(
        WallpaperValues{"", tile ? "1" : "0", std::string(WallpaperStyleValue(stretch, mode))});
}

// The rows of a change's picture, handed to each backend that draws the picture itself, and the session
// they were gathered for: the refresh after the conversion goes to the same desktops, without reading the
// session (a bus connection and its name queries) again. With no backend drawing, it carries the session
// alone.
class ChangeRows final : public convert::RowSink {
public:
    ChangeRows(SessionEnvironment environment, WallpaperPlacement placement)
        : environment_(std::move(environment)), placement_(placement) {}

    // The backend is held as a plain pointer, by which HandTo later passes the rows on, so it has
    // to outlive this object.
    void Add(const DesktopBackend& backend, std::unique_ptr<convert::RowSink> rows) {
        gatherers_.emplace_back(&backend, std::move(rows));
    }
    bool WantsRows() const override { return !gatherers_.empty(); }
    const SessionEnvironment& environment() const { return environment_; }

    // Hands the gathered rows to the backends of a refresh that shows them as they were gathered.
    void HandTo(WallpaperRequest& request) const {
        // The stored placement may have changed since the gathering, say from Fill to Fit. Rows
        // laid out for the old one would not match, so the request goes on without them.
        if (request.Placement() != placement_) {
            return;
        }
        for (const auto& [backend, rows] : gatherers_) {
            request.AddGathered(*backend, *rows);
        }
    }

    void Begin(uint32_t width, uint32_t height) override {
        for (const auto& gatherer : gatherers_) {
            gatherer.second->Begin(width, height);
        }
    }
    void Row(uint32_t y, const uint32_t* pixels) override {
        for (const auto& gatherer : gatherers_) {
            gatherer.second->Row(y, pixels);
        }
    }

private:
    SessionEnvironment environment_;
    WallpaperPlacement placement_;
    std::vector<std::pair<const DesktopBackend*, std::unique_ptr<convert::RowSink>>> gatherers_;
};

// Refusals "a" and "b" become "a; b". Without any, as when no backend was chosen, the choice's own
// reason stands in, or a fixed text if that is empty too.
std::string FailureMessage(const DesktopChoice& choice, const std::vector<std::string>& refusals) {
    std::string reasons;
    for (const std::string& refusal : refusals) {
        reasons += (reasons.empty() ? "" : "; ") + refusal;
    }
    if (reasons.empty()) {
        reasons = choice.refusal.empty() ? "no desktop backend applies" : choice.refusal;
    }
    return "Cannot show the wallpaper on this desktop (" + choice.detected + "): " + reasons;
}

class LinuxDesktopWallpaper final : public DesktopWallpaper {
public:
    bool SetWallpaperFile(const std::string& path) override { return stored_wallpaper::SetFile(path); }
    void SetWallpaperTile(bool tile) override { stored_wallpaper::SetTile(tile); }
    void SetWallpaperStretch(bool stretch, StretchMode mode) override {
        stored_wallpaper::SetStretch(stretch, mode);
    }

    bool RefreshDesktopWallpaper() override { return Refresh(SessionEnvironment::FromProcess(), nullptr); }

    std::unique_ptr<convert::RowSink> GatherPictureRows(bool tile, bool stretch, StretchMode mode) override {
        const WallpaperPlacement placement = PlacementOf(tile, stretch, mode);
        auto rows = std::make_unique<ChangeRows>(SessionEnvironment::FromProcess(), placement);
        for (DesktopBackend* backend : ChooseDesktopBackends(backends_, rows->environment()).backends) {
            // A backend that returns null is left out. If all do, WantsRows is false, yet the
            // result still carries the session.
            if (std::unique_ptr<convert::RowSink> gatherer = backend->GatherRows(placement)) {
                rows->Add(*backend, std::move(gatherer));
            }
        }
        return rows;
    }

    bool RefreshDesktopWallpaperFrom(convert::RowSink& gathered) override {
        // A sink of another type holds no session to reuse, so the refresh reads it afresh and has
        // no gathered rows.
        if (const auto* rows = dynamic_cast<const ChangeRows*>(&gathered)) {
            return Refresh(rows->environment(), rows);
        }
        return RefreshDesktopWallpaper();
    }

    void SetMonitorWallpapers(std::vector<MonitorWallpaper> monitors) override {
        monitors_ = std::move(monitors);
    }

    std::string TakeFailureReport() override { return failure_.Take(); }

private:
    bool Refresh(const SessionEnvironment& environment, const ChangeRows* gathered) {
        // The monitors' own pictures hold for this refresh only.
        std::vector<MonitorWallpaper> monitors = std::exchange(monitors_, {});
        // The monitors' list has been taken already, so returning here drops it too, and leaves
        // the failure report untouched.
        const std::optional<WallpaperValues> showable = stored_wallpaper::Showable();
        if (!showable) {
            return false;  // nothing a desktop could show
        }
        const WallpaperValues& values = *showable;
        const DesktopChoice choice = ChooseDesktopBackends(backends_, environment);
        WallpaperRequest request(values.wallpaper, PlacementOf(values),
                                 std::filesystem::path(paths::ConvertedBitmapPath()).parent_path().string());
        if (gathered != nullptr) {
            gathered->HandTo(request);
        }
        request.SetMonitors(std::move(monitors));
        bool taken = false;
        for (DesktopBackend* backend : choice.backends) {
            // The count taken before Apply tells whether a failing backend gave its own reason. If
            // it was 1 and is still 1 afterwards, a general one naming the backend is added, so no
            // failure goes unexplained.
            const std::size_t refusals = request.Refusals().size();
            if (backend->Apply(request)) {
                taken = true;
            } else if (request.Refusals().size() == refusals) {
                request.Refuse(std::string(backend->Name()) + " did not take the picture");
            }
        }
        // Comes after the whole loop, because one success among several refusals still counts as
        // taken.
        request.Conclude(taken);
        if (taken) {
            failure_.Taken();
        } else {
            // Passed as a callable, so the text is put together only if it is called for.
            failure_.Refused([&] { return FailureMessage(choice, request.Refusals()); });
        }
        return taken;
    }

    std::vector<std::unique_ptr<DesktopBackend>> backends_ = MakeDesktopBackends();
    RefreshFailure failure_;
    std::vector<MonitorWallpaper> monitors_;
};

}  // namespace

std::unique_ptr<DesktopWallpaper> MakeLinuxDesktopWallpaper() {
    return std::make_unique<LinuxDesktopWallpaper>();
}

}  // namespace drivane
