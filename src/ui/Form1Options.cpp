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
#include "wallpaper/StretchMode.h"

namespace drivane {

// Tile, stretch and how to stretch act on the current wallpaper at once: the desktop values are rewritten
// and reloaded, no picture is converted. The option is read back from the file, with its own default, and
// handed on.
void TForm1::ApplyDisplayOption(std::string_view key, int value, void (TForm1::*set)(IniFile& settings)) {
    {
        IniFile settings = Settings();
        settings.WriteInteger(keys::kDrivane, key, value);
        (this->*set)(settings);
        services_.desktop.RefreshDesktopWallpaper();
    }
    services_.activeDesktop.ActiveDesktopApplyChanges();
    ReportDesktopFailure(services_.desktop);
}

void TForm1::SetTileFrom(IniFile& settings) {
    services_.desktop.SetWallpaperTile(
        settings.ReadBool(keys::kDrivane, keys::kTile.name, keys::kTileReadBackDefault));
}

void TForm1::SetStretchFrom(IniFile& settings) {
    const int mode =
        settings.ReadInteger(keys::kDrivane, keys::kStretchMode.name, keys::kStretchMode.startDefault);
    services_.desktop.SetWallpaperStretch(
        settings.ReadBool(keys::kDrivane, keys::kStretch.name, keys::kStretchReadBackDefault),
        StretchModeFromNumber(mode));
}

void TForm1::TiledClick() {
    ApplyDisplayOption(keys::kTile.name, Tiled->Checked() ? 1 : 0, &TForm1::SetTileFrom);
}

void TForm1::StretchedClick() {
    // The choice of how to stretch means nothing without stretching; it keeps its value meanwhile.
    StretchModeBox->setEnabled(Stretched->Checked());
    ApplyDisplayOption(keys::kStretch.name, Stretched->Checked() ? 1 : 0, &TForm1::SetStretchFrom);
}

// The user's choice only: setting the item from code runs nothing.
void TForm1::StretchModeBoxChange() {
    ApplyDisplayOption(keys::kStretchMode.name, StretchModeBox->currentIndex(), &TForm1::SetStretchFrom);
}

// Auto-close and timed change exclude each other.
void TForm1::autocloseClick() {
    Settings().WriteBool(keys::kDrivane, keys::kAutoClose.name, autoclose->Checked());
    if (autoclose->Checked()) {
        TimedChange->SetChecked(false);
    }
}

void TForm1::AutoChangeClick() {
    Settings().WriteBool(keys::kDrivane, keys::kAutoChange.name, AutoChange->Checked());
}
void TForm1::bmpfileClick() {
    Settings().WriteBool(keys::kDrivane, keys::kDoBmp.name, bmpfile->Checked());
}
void TForm1::giffileClick() {
    Settings().WriteBool(keys::kDrivane, keys::kDoGif.name, giffile->Checked());
}
void TForm1::jpgfileClick() {
    Settings().WriteBool(keys::kDrivane, keys::kDoJpg.name, jpgfile->Checked());
}
void TForm1::pngfileClick() {
    Settings().WriteBool(keys::kDrivane, keys::kDoPng.name, pngfile->Checked());
}
void TForm1::webpfileClick() {
    Settings().WriteBool(keys::kDrivane, keys::kDoWebp.name, webpfile->Checked());
}
void TForm1::heicfileClick() {
    Settings().WriteBool(keys::kDrivane, keys::kDoHeic.name, heicfile->Checked());
}

void TForm1::ShowEachOnceClick() {
    Settings().WriteBool(keys::kDrivane, keys::kShuffle.name, ShowEachOnce->Checked());
}

void TForm1::PerMonitorClick() {
    Settings().WriteBool(keys::kDrivane, keys::kPerMonitor.name, PerMonitor->Checked());
}

void TForm1::UseActiveDeskTopClick() {
    Settings().WriteBool(keys::kDrivane, keys::kActiveDesktop.name, UseActiveDeskTop->Checked());
    services_.activeDesktop.ActiveDesktopSetWallpaper();
}

// The record may refuse the change (a read-only folder, a policy): the box then goes back to what the
// record says, and the error report tells why.
void TForm1::LoginStartClick() {
    try {
        services_.startAtLogin.SetEnabled(LoginStart->Checked());
    } catch (...) {
        LoginStart->setChecked(services_.startAtLogin.IsEnabled());
        throw;
    }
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
    Settings().WriteInteger(keys::kDrivane, keys::kCloseTime.name, CloseTime->Value());
}

void TForm1::TimedChangeClick() {
    ChangeTimer->SetEnabled(TimedChange->Checked());
    IniFile settings = Settings();
    settings.WriteBool(keys::kDrivane, keys::kTimedChange.name, TimedChange->Checked());
    if (TimedChange->Checked()) {
        autoclose->SetChecked(false);
        ChangeTimerTimer();
    }
}

void TForm1::ChangeTimeChange() {
    Settings().WriteInteger(keys::kDrivane, keys::kChangeTime.name, ChangeTime->currentIndex());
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
