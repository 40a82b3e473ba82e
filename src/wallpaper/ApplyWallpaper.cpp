#include "wallpaper/ApplyWallpaper.h"

#include <memory>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniDateTime.h"
#include "settings/IniFile.h"
#include "settings/RegionalFormats.h"
#include "settings/SettingsKeys.h"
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

}  // namespace

void ApplyWallpaper(const std::string& path, ApplyTarget& target, const ApplyServices& services) {
    if (path.find_first_of("\r\n") != std::string::npos) {
        // The settings file could not record it as the current picture.
        throw Exception("Cannot use " + path + " as wallpaper: its name holds a line break");
    }
    const std::optional<PictureType> type = PictureTypeOfPath(path);
    if (!type) {
        throw Exception("Cannot use " + path +
                        " as wallpaper: only BMP, JPEG, GIF, PNG, WebP, HEIC and AVIF pictures can be used");
    }
    const std::string bitmap = paths::ConvertedBitmapPath();
    IniFile settings(paths::SettingsFilePath());
    using namespace keys;
    const std::string previous = settings.ReadString(kDrivane, kActualFile.name, kActualFile.startDefault);
    settings.WriteString(kDrivane, kLastFile.name, previous);
    settings.WriteString(kDrivane, kActualFile.name, path);
    target.SetImageLabels(QString::fromUtf8(path), QString::fromUtf8(previous));

    // The picture is decoded once: a desktop that draws it itself takes its rows while they are stored
    // into the bitmap, and shows them only after the bitmap has replaced the old one.
    const bool tile = settings.ReadBool(kDrivane, kTile.name, false);
    const bool stretch = settings.ReadBool(kDrivane, kStretch.name, true);
    const std::unique_ptr<convert::RowSink> gathered = services.desktop.GatherPictureRows(tile, stretch);
    ConvertIntoPlace(path, *type, bitmap, gathered.get());

    services.desktop.SetWallpaperFile(bitmap);
    services.desktop.SetWallpaperTile(tile);
    services.desktop.SetWallpaperStretch(stretch);
    if (gathered) {
        services.desktop.RefreshDesktopWallpaperFrom(*gathered);
    } else {
        services.desktop.RefreshDesktopWallpaper();
    }
    const TDateTime now = DateTimeFromQDateTime(services.clock.Now());
    target.SetLastChangeTime(now);
    const RegionalFormats formats = RegionalFormats::System();
    WriteDateTime(settings, kDrivane, kLastChanged, now, formats);
    target.SetTimeLabel(formats.FormatTimeLabel(now));
    services.activeDesktop.ActiveDesktopSetWallpaper();
    ReportDesktopFailure(services.desktop);
}

}  // namespace drivane
