/*
 * Turns a random change, or a step back, into one picture per monitor and passes the list to
 * ApplyMonitorWallpapers, which converts, records and shows them. What a monitor shows or showed
 * comes from the settings file: the primary's under the keys of the single-picture change, the
 * others' by monitor name. The first monitor in a list is taken as the primary, so callers must
 * keep that order.
 */
#include "wallpaper/MonitorChange.h"

#include "library/CandidateShapes.h"
#include "platform/Paths.h"
#include "settings/SettingsKeys.h"
#include "wallpaper/convert/PictureSizeReader.h"

namespace drivane {

std::vector<Monitor> MonitorsOfOwnPicture(bool perMonitor, const std::vector<Monitor>& session) {
    if (!perMonitor || session.size() < 2) {
        return {};
    }
    return session;
}

std::vector<Monitor> MonitorsOfOwnPicture(IniFile& settings, const std::vector<Monitor>& session) {
    return MonitorsOfOwnPicture(
        settings.ReadBool(keys::kDrivane, keys::kPerMonitor.name, keys::kPerMonitor.startDefault), session);
}

bool PreviousOnEachMonitor(const std::vector<Monitor>& monitors, ApplyTarget& target,
                           const ApplyServices& services) {
    std::vector<MonitorPicture> pictures;
    {
        // The block ends this IniFile before ApplyMonitorWallpapers opens the same settings file
        // and writes to it.
        IniFile settings(paths::SettingsFilePath());
        const std::string primary = settings.ReadString(keys::kDrivane, keys::kLastFile.name, "");
        // The start default counts as no previous picture, and an empty monitor list must stop
        // here because front() is called next.
        if (primary.empty() || primary == keys::kLastFile.startDefault || monitors.empty()) {
            return false;
        }
        pictures.push_back({monitors.front(), primary});
        for (std::size_t i = 1; i < monitors.size(); ++i) {
            const std::string& name = monitors[i].name;
            std::string previous = settings.ReadString(keys::kPreviousMonitors, name, "");
            if (previous.empty()) {
                // A monitor that shows A and has no earlier picture gets A again; once applied, A
                // is recorded as both its current and its previous picture.
                previous = settings.ReadString(keys::kMonitors, name, "");
            }
            pictures.push_back({monitors[i], previous.empty() ? primary : previous});
        }
    }
    ApplyMonitorWallpapers(pictures, target, services);
    return true;
}

bool ChangeOnEachMonitor(const std::vector<Monitor>& monitors, const std::vector<std::string>& candidates,
                         const std::vector<ListedFolder>& folders, bool eachOnce,
                         const std::function<int(int)>& draw, ApplyTarget& target,
                         const ApplyServices& services) {
    std::vector<MonitorToFill> toFill;
    {
        IniFile settings(paths::SettingsFilePath());
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const Monitor& monitor = monitors[i];
            // The primary's picture is the one the labels name; the others' are kept by monitor.
            std::string current = i == 0 ? settings.ReadString(keys::kDrivane, keys::kActualFile.name, "")
                                         : settings.ReadString(keys::kMonitors, monitor.name, "");
            toFill.push_back({monitor.name, monitor.area.width(), monitor.area.height(), std::move(current)});
        }
    }
    CandidateShapes shapes([](const std::string& path) { return ReadPictureSize(path); },
                           paths::PictureSizeCachePath());
    const std::vector<int> picks = PickForMonitorsChange(
        candidates, toFill, folders, eachOnce, [&](const std::string& path) { return shapes.Of(path); },
        draw);
    // Comes before the early return, so it also runs when nothing was picked.
    shapes.Finish(candidates);  // only a cache: a change goes on without it
    // Picks are indexes into the candidates, in the order of the monitors; a negative first one
    // means the primary got no picture.
    if (picks.empty() || picks.front() < 0) {
        return false;
    }
    std::vector<MonitorPicture> pictures;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        pictures.push_back({monitors[i], candidates[static_cast<std::size_t>(picks[i])]});
    }
    ApplyMonitorWallpapers(pictures, target, services);
    return true;
}

}  // namespace drivane
