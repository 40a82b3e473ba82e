#include "wallpaper/ActiveDesktopSetter.h"

#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

namespace drivane {

ActiveDesktopSetter::ActiveDesktopSetter(ShellActiveDesktopFactory factory) : factory_(std::move(factory)) {}

void ActiveDesktopSetter::ActiveDesktopSetWallpaper() {
    Apply(true);
}

void ActiveDesktopSetter::ActiveDesktopApplyChanges() {
    Apply(false);
}

void ActiveDesktopSetter::Apply(bool setWallpaper) {
    if (!Available() ||
        !IniFile(paths::SettingsFilePath()).ReadBool(keys::kDrivane, keys::kActiveDesktop.name, false)) {
        return;
    }
    const std::unique_ptr<ShellActiveDesktop> shell = factory_();
    // The path is handed over without looking for the file, as the shell reads it when it applies.
    if (setWallpaper) {
        shell->SetWallpaper(paths::ConvertedBitmapPath());
    }
    shell->ApplyChanges();
}

}  // namespace drivane
