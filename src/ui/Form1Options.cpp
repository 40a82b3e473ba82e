// The option handlers: each writes its key the moment its control changes, then does its follow-up.
#include <QComboBox>

#include "platform/Paths.h"
#include "schedule/ChangeInterval.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "ui/TForm1.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"

namespace drivane {

namespace {

void WriteOption(std::string_view key, bool value) {
    IniFile(paths::SettingsFilePath()).WriteBool(keys::kDrivane, key, value);
}

}  // namespace

// Tile and stretch act on the current wallpaper at once: the desktop values are rewritten and reloaded,
// no picture is converted.
void TForm1::TiledClick() {
    {
        const std::unique_ptr<IniFile> settings = OpenSettings();
        settings->WriteBool(keys::kDrivane, keys::kTile.name, Tiled->Checked());
        services_.desktop.SetWallpaperTile(
            settings->ReadBool(keys::kDrivane, keys::kTile.name, keys::kTileReadBackDefault));
        services_.desktop.RefreshDesktopWallpaper();
    }
    services_.activeDesktop.ActiveDesktopApplyChanges();
}

void TForm1::StretchedClick() {
    {
        const std::unique_ptr<IniFile> settings = OpenSettings();
        settings->WriteBool(keys::kDrivane, keys::kStretch.name, Stretched->Checked());
        services_.desktop.SetWallpaperStretch(
            settings->ReadBool(keys::kDrivane, keys::kStretch.name, keys::kStretchReadBackDefault));
        services_.desktop.RefreshDesktopWallpaper();
    }
    services_.activeDesktop.ActiveDesktopApplyChanges();
}

// Auto-close and timed change exclude each other.
void TForm1::autocloseClick() {
    WriteOption(keys::kAutoClose.name, autoclose->Checked());
    if (autoclose->Checked()) {
        TimedChange->SetChecked(false);
    }
}

void TForm1::AutoChangeClick() {
    WriteOption(keys::kAutoChange.name, AutoChange->Checked());
}
void TForm1::bmpfileClick() {
    WriteOption(keys::kDoBmp.name, bmpfile->Checked());
}
void TForm1::giffileClick() {
    WriteOption(keys::kDoGif.name, giffile->Checked());
}
void TForm1::jpgfileClick() {
    WriteOption(keys::kDoJpg.name, jpgfile->Checked());
}

void TForm1::UseActiveDeskTopClick() {
    WriteOption(keys::kActiveDesktop.name, UseActiveDeskTop->Checked());
    services_.activeDesktop.ActiveDesktopSetWallpaper();
}

// Correcting the value changes the text and so runs this handler again, nested; the outer run goes on
// with the corrected value. A new close time counts from the next start.
void TForm1::CloseTimeChange() {
    if (CloseTime->Text().isEmpty()) {
        return;
    }
    if (CloseTime->Value() > CloseTime->MaxValue()) {
        CloseTime->SetValue(CloseTime->MaxValue());
    }
    if (CloseTime->Value() < CloseTime->MinValue()) {
        CloseTime->SetValue(CloseTime->MinValue());
    }
    SetAutoCloseHint();
    OpenSettings()->WriteInteger(keys::kDrivane, keys::kCloseTime.name, CloseTime->Value());
}

void TForm1::TimedChangeClick() {
    ChangeTimer->SetEnabled(TimedChange->Checked());
    const std::unique_ptr<IniFile> settings = OpenSettings();
    settings->WriteBool(keys::kDrivane, keys::kTimedChange.name, TimedChange->Checked());
    if (TimedChange->Checked()) {
        autoclose->SetChecked(false);
        ChangeTimerTimer();
    }
}

void TForm1::ChangeTimeChange() {
    OpenSettings()->WriteInteger(keys::kDrivane, keys::kChangeTime.name, ChangeTime->currentIndex());
    if (TimedChange->Checked()) {
        ChangeTimerTimer();
    }
}

// The timed-change check: reads neither the option nor the file; the timer's state decides whether it runs.
void TForm1::ChangeTimerTimer() {
    if (schedule::IsChangeDue(ChangeTime->currentIndex(), LastChangeTime, Now())) {
        ChangeWallpaperRandomly();
    }
}

}  // namespace drivane
