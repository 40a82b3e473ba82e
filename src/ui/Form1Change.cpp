// The main job: a random change from the listed directories, choosing one picture, and applying it.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <chrono>

#include "library/ChangePick.h"
#include "library/Random.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "ui/BusyWindow.h"
#include "ui/TForm1.h"
#include "ui/TOpenPictureDialog.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TDirectoryListBox.h"
#include "ui/controls/TFileList.h"
#include "ui/controls/TPathLabel.h"
#include "wallpaper/MonitorChange.h"
#include "wallpaper/PictureFilter.h"

namespace drivane {

namespace {

// Stands for a missing current image; holds no separator, so it equals no candidate path.
constexpr std::string_view kNoCurrentImage = "NOFILE";

// A change that takes longer than this shows that it is busy, so that a long scan never looks like a hang.
constexpr std::chrono::milliseconds kBusyCursorAfter{500};

// Whether "LASTFILE" names a picture to go back to: the first change ever stores "N/A." there.
bool NamesPreviousPicture(const std::string& last) {
    return !last.empty() && last != keys::kLastFile.startDefault;
}

}  // namespace

void TForm1::ChangeWallpaperRandomly() {
    // A long scan lets the window handle its events (KeepGoing): a timed change due meanwhile does not
    // start a second change inside the first.
    if (changing_) {
        return;
    }
    changing_ = true;
    const struct Done {
        TForm1& form;
        ~Done() {
            form.changing_ = false;
            form.EnableTrayCommands(true);
        }
    } done{*this};
    // The tray menu stays open to the user; of its commands only closing makes sense inside a change.
    EnableTrayCommands(false);
    const BusyWindow busy(this, kBusyCursorAfter);
    const std::string current =
        Settings().ReadString(keys::kDrivane, keys::kActualFile.name, kNoCurrentImage);
    Randomize();
    FileList->Clear();
    std::vector<ListedFolder> folders;
    for (int i = 0; i < CheckListBox1->Count(); ++i) {
        folders.push_back({CheckListBox1->Path(i), CheckListBox1->Checked(i)});
        std::string directory = folders.back().path;
        if (!directory.empty() && directory.back() == paths::kSeparator) {
            directory.pop_back();
        }
        ScanDirectory(directory, folders.back().withSubfolders, *this);
    }
    if (closed_) {
        return;  // closed while the scan ran
    }
    const std::vector<Monitor> monitors = MonitorsOfOwnPicture(PerMonitor->Checked(), SessionMonitorList());
    if (!monitors.empty()) {
        ChangeOnEachMonitor(monitors, FileList->Items(), folders, ShowEachOnce->Checked(), RandomInt, *this,
                            ChangeServices());
        return;
    }
    const int chosen = PickForChange(FileList->Items(), current, folders, ShowEachOnce->Checked(), RandomInt);
    if (chosen >= 0) {
        ApplyWallpaper(FileList->Items()[static_cast<std::size_t>(chosen)]);
    }
}

bool TForm1::IsBmpEnabled() const {
    return bmpfile->Checked();
}
bool TForm1::IsJpgEnabled() const {
    return jpgfile->Checked();
}
bool TForm1::IsGifEnabled() const {
    return giffile->Checked();
}
bool TForm1::IsPngEnabled() const {
    return pngfile->Checked();
}
bool TForm1::IsWebpEnabled() const {
    return webpfile->Checked();
}
bool TForm1::IsHeicEnabled() const {
    return heicfile->Checked();
}
void TForm1::AddCandidate(const std::string& path) {
    FileList->Add(path);
}

bool TForm1::KeepGoing() {
    // The window repaints, the countdown runs, the close box and the tray work while a large folder tree
    // is scanned; the window's own controls take no input until the change is done (BusyWindow).
    QCoreApplication::processEvents();
    return !closed_;
}

void TForm1::EnableTrayCommands(bool enabled) {
    for (QAction* command : {ChangeWallpaper1, ChooseImage1, AboutDrivane1}) {
        command->setEnabled(enabled);
    }
    UpdatePreviousCommand();
}

// Read again each time the menu opens, as another program may have changed the file since.
void TForm1::UpdatePreviousCommand() {
    PreviousWallpaper1->setEnabled(
        !changing_ && NamesPreviousPicture(Settings().ReadString(keys::kDrivane, keys::kLastFile.name, "")));
}

// Back to the picture before the current one, through the same road as every change; the two swap places,
// so a second click brings the current one back.
void TForm1::PreviousWallpaperClick() {
    if (changing_) {
        return;
    }
    const std::vector<Monitor> monitors = MonitorsOfOwnPicture(PerMonitor->Checked(), SessionMonitorList());
    if (!monitors.empty()) {
        PreviousOnEachMonitor(monitors, *this, ChangeServices());
        return;
    }
    const std::string previous = Settings().ReadString(keys::kDrivane, keys::kLastFile.name, "");
    if (NamesPreviousPicture(previous)) {
        ApplyWallpaper(previous);
    }
}

ApplyServices TForm1::ChangeServices() const {
    return {services_.desktop, services_.activeDesktop, services_.clock};
}

void TForm1::ApplyWallpaper(const std::string& path) {
    drivane::ApplyWallpaper(path, *this, ChangeServices());
}

void TForm1::SetImageLabels(const QString& current, const QString& previous) {
    imglabel->SetPath(current);
    LastImgLabel->SetPath(previous);
}

void TForm1::SetTimeLabel(const QString& text) {
    TimeLabel->setText(text);
}

void TForm1::Button3Click() {
    const PictureFilter filter =
        ChoosePictureFilter({bmpfile->Checked(), giffile->Checked(), jpgfile->Checked(), pngfile->Checked(),
                             webpfile->Checked(), heicfile->Checked()});
    OpenPictureDialog1->Filter = filter.filter;
    OpenPictureDialog1->FilterIndex = filter.firstEntry;
    OpenPictureDialog1->FileName.clear();
    OpenPictureDialog1->InitialDir = DirectoryListBox1->Directory();
    if (OpenPictureDialog1->Execute(this)) {
        ApplyWallpaper(OpenPictureDialog1->FileName.toUtf8().toStdString());
    }
}

}  // namespace drivane
