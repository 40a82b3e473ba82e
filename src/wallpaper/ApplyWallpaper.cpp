#include "wallpaper/ApplyWallpaper.h"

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

// Tested in this order; .jpeg and every other extension are not taken.
std::optional<PictureType> TypeOf(const std::string& path) {
    if (paths::HasExtension(path, ".bmp")) {
        return PictureType::Bmp;
    }
    if (paths::HasExtension(path, ".jpg")) {
        return PictureType::Jpeg;
    }
    if (paths::HasExtension(path, ".gif")) {
        return PictureType::Gif;
    }
    return std::nullopt;
}

// Converts into a fresh file beside the converted bitmap, which it replaces only when complete.
void ConvertIntoPlace(const std::string& source, PictureType type, const std::string& bitmap) {
    const bool replaced = ReplaceFileAtomically(
        bitmap,
        [&](int temporary) {
            ConvertPictureInto(source, type, temporary, bitmap);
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
    const std::optional<PictureType> type = TypeOf(path);
    if (!type) {
        throw Exception("Cannot use " + path +
                        " as wallpaper: only .bmp, .jpg and .gif pictures can be used");
    }
    const std::string bitmap = paths::ConvertedBitmapPath();
    IniFile settings(paths::SettingsFilePath());
    using namespace keys;
    const std::string previous = settings.ReadString(kDrivane, kActualFile.name, kActualFile.startDefault);
    settings.WriteString(kDrivane, kLastFile.name, previous);
    settings.WriteString(kDrivane, kActualFile.name, path);
    target.SetImageLabels(QString::fromUtf8(path), QString::fromUtf8(previous));

    ConvertIntoPlace(path, *type, bitmap);

    services.desktop.SetWallpaperFile(bitmap);
    services.desktop.SetWallpaperTile(settings.ReadBool(kDrivane, kTile.name, false));
    services.desktop.SetWallpaperStretch(settings.ReadBool(kDrivane, kStretch.name, true));
    services.desktop.RefreshDesktopWallpaper();
    const TDateTime now = DateTimeFromQDateTime(services.clock.Now());
    target.SetLastChangeTime(now);
    const RegionalFormats formats = RegionalFormats::System();
    WriteDateTime(settings, kDrivane, kLastChanged, now, formats);
    target.SetTimeLabel(formats.FormatTimeLabel(now));
    services.activeDesktop.ActiveDesktopSetWallpaper();
    ReportDesktopFailure(services.desktop);
}

}  // namespace drivane
