// Start-up, activation, the restore notification and the auto-close countdown of the main window.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/Application.h"
#include "app/WindowStateOrigin.h"
#include "library/DirectoryNumbers.h"
#include "library/Random.h"
#include "schedule/ChangeInterval.h"
#include "settings/IniDateTime.h"
#include "settings/IniFile.h"
#include "settings/RegionalFormats.h"
#include "settings/SettingsKeys.h"
#include "tray/NotifyIcon.h"
#include "ui/TForm1.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TDirectoryListBox.h"
#include "ui/controls/TDriveComboBox.h"
#include "ui/controls/TPathLabel.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"
#include "wallpaper/StretchMode.h"

namespace drivane {

// Loading a value into a check box runs its click handler when the value differs from the box's state,
// so the order of these steps decides what start-up writes back and which options switch others off.
void TForm1::FormCreate() {
    CheckListBox1->Clear();
    HighestDirNumber = -1;
    NotifyIcon1->SetActive(true);
    // The taskbar entry would be hidden while start-up runs; a Qt window has none before it is shown.

    {
        IniFile settings = Settings();
        Randomize();
        std::vector<std::string> directoryKeys;
        settings.ReadSection(keys::kDirectories, directoryKeys);

        using namespace keys;
        Tiled->SetChecked(settings.ReadBool(kDrivane, kTile.name, kTile.startDefault));
        Stretched->SetChecked(settings.ReadBool(kDrivane, kStretch.name, kStretch.startDefault));
        // Setting the item from code runs no handler; an unknown number shows as "Exactly", as it acts.
        StretchModeBox->setCurrentIndex(static_cast<int>(StretchModeFromNumber(
            settings.ReadInteger(kDrivane, kStretchMode.name, kStretchMode.startDefault))));
        autoclose->SetChecked(settings.ReadBool(kDrivane, kAutoClose.name, kAutoClose.startDefault));
        AutoChange->SetChecked(settings.ReadBool(kDrivane, kAutoChange.name, kAutoChange.startDefault));
        UseActiveDeskTop->SetChecked(
            settings.ReadBool(kDrivane, kActiveDesktop.name, kActiveDesktop.startDefault));
        TimedChange->SetChecked(settings.ReadBool(kDrivane, kTimedChange.name, kTimedChange.startDefault));
        ShowEachOnce->SetChecked(settings.ReadBool(kDrivane, kShuffle.name, kShuffle.startDefault));
        PerMonitor->SetChecked(settings.ReadBool(kDrivane, kPerMonitor.name, kPerMonitor.startDefault));
        const int interval = settings.ReadInteger(kDrivane, kChangeTime.name, kChangeTime.startDefault);
        // Setting the index from code runs no handler; a position outside the list selects nothing.
        if (interval >= 0 && interval < ChangeTime->count()) {
            ChangeTime->setCurrentIndex(interval);
        }
        imglabel->SetPath(
            QString::fromUtf8(settings.ReadString(kDrivane, kActualFile.name, kActualFile.startDefault)));
        LastImgLabel->SetPath(
            QString::fromUtf8(settings.ReadString(kDrivane, kLastFile.name, kLastFile.startDefault)));
        bmpfile->SetChecked(settings.ReadBool(kDrivane, kDoBmp.name, kDoBmp.startDefault));
        giffile->SetChecked(settings.ReadBool(kDrivane, kDoGif.name, kDoGif.startDefault));
        jpgfile->SetChecked(settings.ReadBool(kDrivane, kDoJpg.name, kDoJpg.startDefault));
        pngfile->SetChecked(settings.ReadBool(kDrivane, kDoPng.name, kDoPng.startDefault));
        webpfile->SetChecked(settings.ReadBool(kDrivane, kDoWebp.name, kDoWebp.startDefault));
        heicfile->SetChecked(settings.ReadBool(kDrivane, kDoHeic.name, kDoHeic.startDefault));
        CloseTime->SetValue(settings.ReadInteger(kDrivane, kCloseTime.name, kCloseTime.startDefault));
        const RegionalFormats formats = RegionalFormats::System();
        LastChangeTime = ReadDateTime(settings, kDrivane, kLastChanged, Now(), formats);
        TimeLabel->setText(formats.FormatTimeLabel(LastChangeTime));

        SetAutoCloseHint();
        FillDirectoryList(settings, directoryKeys, HighestDirNumber,
                          [this](const std::string& path, bool checked) {
                              CheckListBox1->SetChecked(CheckListBox1->Add(path), checked);
                          });
        CloseTimer->Tag = CloseTime->Value() + 1;
    }  // the settings file is released here, before the start actions
    UpdatePreviousCommand();

    ChangeTimer->SetEnabled(TimedChange->Checked());
    if (AutoChange->Checked()) {
        ChangeWallpaperRandomly();
    }
    if (autoclose->Checked()) {
        CloseTimer->SetEnabled(true);
    }
    if (TimedChange->Checked()) {
        ChangeTimerTimer();
    }
    ShowDirectoryList(true);
}

void TForm1::FormActivate() {
    // Restoring the minimised program reaches FormResize through changeEvent.
    if (!autoclose->Checked() && !TimedChange->Checked()) {
        return;
    }
    if (!autoclose->Checked() && NotifyIcon1->TrayAvailable()) {
        // Timed change alone: only the tray icon stays. Straight into the tray, without the minimise first:
        // the window manager's late echo of a minimise made just before hiding leaves the platform window
        // minimised (X11's "start iconic" hint), and the first restore from the tray would map it minimised.
        hide();
        return;
    }
    // Timed change alone without a tray keeps the minimised window with its taskbar entry: hidden, nothing
    // could bring it back.
    WindowStateOrigin::Of(this).OwnChange(/*minimised=*/true);
    showMinimized();
    if (autoclose->Checked()) {
        CloseTimer->SetEnabled(true);
    }
}

void TForm1::FormResize() {
    if (!CloseTimer->Enabled()) {
        return;
    }
    Application().SetTitle(QStringLiteral("Drivane"));
    NotifyIcon1->SetHint(QStringLiteral("Drivane"));
    CloseTimer->SetEnabled(false);
}

void TForm1::CloseTimerTimer() {
    if (CloseTimer->Tag != 0) {
        --CloseTimer->Tag;
        Application().SetTitle(QStringLiteral("Drivane: ") + QString::number(CloseTimer->Tag));
    } else {
        close();
    }
}

void TForm1::SetAutoCloseHint() {
    autoclose->setToolTip(QStringLiteral("Close the program automatically after ") +
                          QString::number(CloseTime->Value()) + QStringLiteral(" seconds"));
}

}  // namespace drivane
