#include "wallpaper/ApplyWallpaper.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniDateTime.h"
#include "settings/IniFile.h"
#include "settings/RegionalFormats.h"
#include "settings/SettingsKeys.h"
#include "wallpaper/StretchMode.h"
#include "wallpaper/convert/PictureConverter.h"

namespace drivane {

namespace {

// Converts into a fresh file beside the converted bitmap, which it replaces only when complete; the rows
// also go to `rows`, when given.
void ConvertIntoPlace(const std::string& source, PictureType type, const std::string& bitmap,
                      convert::RowSink* rows) {
    const bool replaced = ReplaceFileAtomically(
        bitmap,
        [&](int temporary) {
            ConvertPictureInto(source, type, temporary, bitmap, rows);
            return true;
        },
        Durability::WrittenBack);
    if (!replaced) {
        throw Exception("Cannot create file " + bitmap);
    }
}

// The picture's type, when Drivane can use it as wallpaper; throws the message that says why not otherwise.
PictureType UsableType(const std::string& path) {
    if (path.find_first_of("\r\n") != std::string::npos) {
        // The settings file could not record it as the current picture.
        throw Exception("Cannot use " + path + " as wallpaper: its name holds a line break");
    }
    const std::optional<PictureType> type = PictureTypeOfPath(path);
    if (!type) {
        throw Exception("Cannot use " + path +
                        " as wallpaper: only BMP, JPEG, GIF, PNG, WebP, HEIC and AVIF pictures can be used");
    }
    return *type;
}

// How the settings file places the wallpaper.
struct StoredPlacement {
    bool tile;
    bool stretch;
    StretchMode mode;
};

StoredPlacement ReadPlacement(IniFile& settings) {
    using namespace keys;
    return {
        settings.ReadBool(kDrivane, kTile.name, false), settings.ReadBool(kDrivane, kStretch.name, true),
        StretchModeFromNumber(settings.ReadInteger(kDrivane, kStretchMode.name, kStretchMode.startDefault))};
}

// Hands the bitmap and its placement to the desktop setter, which shows them at its refresh.
void StoreWallpaper(DesktopWallpaper& desktop, const std::string& bitmap, const StoredPlacement& placement) {
    desktop.SetWallpaperFile(bitmap);
    desktop.SetWallpaperTile(placement.tile);
    desktop.SetWallpaperStretch(placement.stretch, placement.mode);
}

// `path` becomes the current picture, and the one it replaces the previous picture, in the settings file and
// on the labels.
void RecordCurrentPicture(IniFile& settings, const std::string& path, ApplyTarget& target) {
    using namespace keys;
    const std::string previous = settings.ReadString(kDrivane, kActualFile.name, kActualFile.startDefault);
    settings.WriteString(kDrivane, kLastFile.name, previous);
    settings.WriteString(kDrivane, kActualFile.name, path);
    target.SetImageLabels(QString::fromUtf8(path), QString::fromUtf8(previous));
}

// Stamps the change's time, then hands it to the Active Desktop step.
void FinishChange(IniFile& settings, ApplyTarget& target, const ApplyServices& services) {
    using namespace keys;
    const TDateTime now = DateTimeFromQDateTime(services.clock.Now());
    target.SetLastChangeTime(now);
    const RegionalFormats formats = RegionalFormats::System();
    WriteDateTime(settings, kDrivane, kLastChanged, now, formats);
    target.SetTimeLabel(formats.FormatTimeLabel(now));
    services.activeDesktop.ActiveDesktopSetWallpaper();
}

}  // namespace

void ApplyWallpaper(const std::string& path, ApplyTarget& target, const ApplyServices& services) {
    const PictureType type = UsableType(path);
    const std::string bitmap = paths::ConvertedBitmapPath();
    IniFile settings(paths::SettingsFilePath());
    RecordCurrentPicture(settings, path, target);

    // The picture is decoded once: a desktop that draws it itself takes its rows while they are stored
    // into the bitmap, and shows them only after the bitmap has replaced the old one.
    const StoredPlacement placement = ReadPlacement(settings);
    const std::unique_ptr<convert::RowSink> gathered =
        services.desktop.GatherPictureRows(placement.tile, placement.stretch, placement.mode);
    ConvertIntoPlace(path, type, bitmap, gathered.get());

    StoreWallpaper(services.desktop, bitmap, placement);
    if (gathered) {
        services.desktop.RefreshDesktopWallpaperFrom(*gathered);
    } else {
        services.desktop.RefreshDesktopWallpaper();
    }
    FinishChange(settings, target, services);
    ReportDesktopFailure(services.desktop);
}

void ApplyMonitorWallpapers(const std::vector<MonitorPicture>& pictures, ApplyTarget& target,
                            const ApplyServices& services) {
    using namespace keys;
    const std::string primaryBitmap = paths::ConvertedBitmapPath();
    IniFile settings(paths::SettingsFilePath());
    const StoredPlacement placement = ReadPlacement(settings);

    std::exception_ptr failure;  // the first picture that could not be shown
    std::vector<MonitorWallpaper> shown;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& [monitor, path] = pictures[i];
        const bool primary = i == 0;
        const std::string bitmap = primary ? primaryBitmap : paths::MonitorBitmapPath(monitor.name);
        try {
            ConvertIntoPlace(path, UsableType(path), bitmap, nullptr);
            if (primary) {
                RecordCurrentPicture(settings, path, target);
            } else {
                settings.WriteString(kPreviousMonitors, monitor.name,
                                     settings.ReadString(kMonitors, monitor.name, ""));
                settings.WriteString(kMonitors, monitor.name, path);
            }
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        // A monitor whose picture failed keeps its last bitmap, when it had one.
        std::error_code error;
        if (std::filesystem::is_regular_file(bitmap, error)) {
            shown.push_back({monitor.name, monitor.area, bitmap});
        }
    }

    StoreWallpaper(services.desktop, primaryBitmap, placement);
    services.desktop.SetMonitorWallpapers(std::move(shown));
    services.desktop.RefreshDesktopWallpaper();
    FinishChange(settings, target, services);
    // A picture that failed is said first; the desktop's failure, if any, is then said at the next change.
    if (failure) {
        std::rethrow_exception(failure);
    }
    ReportDesktopFailure(services.desktop);
}

}  // namespace drivane
