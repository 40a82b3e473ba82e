#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "app/Command.h"
#include "library/DirectoryScan.h"
#include "settings/DateTime.h"
#include "ui/FormServices.h"
#include "wallpaper/ApplyWallpaper.h"
#include "wallpaper/Monitors.h"

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace drivane {

class AnchorLayout;
class IniFile;
class TAboutBox;
class TCheckBox;
class TCheckListBox;
class TDirectoryListBox;
class TDriveComboBox;
class TFileList;
class TImageList;
class TNotifyIcon;
class TOpenPictureDialog;
class TPathLabel;
class TSpinEdit;
class TTimer;

// Drivane's main window: every control of the layout, the start-up that loads the options from the
// settings file, the auto-close countdown, and the handlers that write each option the moment it changes.
// Handlers are thin: they read controls, call the logic of the other subsystems, and write controls back.
class TForm1 : public QWidget, public ScanTarget, public ApplyTarget {
    Q_OBJECT
public:
    explicit TForm1(FormServices services);
    ~TForm1() override;

    // Runs FormCreate under the error guard: an error skips the remaining start-up steps and is shown.
    void DoCreate();
    void SetAboutBox(TAboutBox* aboutBox) { AboutBox = aboutBox; }
    // Makes the about box when it is first asked for, instead of at start-up: most runs never open it.
    void SetAboutBoxMaker(std::function<TAboutBox*()> make) { makeAboutBox_ = std::move(make); }
    bool IsClosed() const { return closed_; }

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormResize();
    void CloseTimerTimer();
    void Button1Click();
    void SpeedButton1Click();
    void TiledClick();
    void StretchedClick();
    void StretchModeBoxChange();
    void autocloseClick();
    void AutoChangeClick();
    void bmpfileClick();
    void giffileClick();
    void jpgfileClick();
    void pngfileClick();
    void webpfileClick();
    void heicfileClick();
    void UseActiveDeskTopClick();
    void LoginStartClick();
    void ShowEachOnceClick();
    void PerMonitorClick();
    void CloseTimeChange();
    void TimedChangeClick();
    void ChangeTimeChange();
    void ChangeTimerTimer();
    void Button2Click();
    void Button3Click();
    void PreviousWallpaperClick();
    void BtnAddDirClick();
    void ShowDirectoryList(bool value);
    void DirectoryListBox1DblClick();
    void BtnDelDirClick();
    void CheckListBox1ClickCheck();

    // A command of a later start of Drivane (the window takes none while start-up runs).
    void CarryOut(Command command);
    // Shows the window, restored from the tray or from minimised, in front and active. Ends a running
    // countdown, as every restore does.
    void BringToFront();

    // One random change of the wallpaper from the listed directories.
    virtual void ChangeWallpaperRandomly();
    // Makes the picture at `path` the wallpaper (the one road of every change).
    void ApplyWallpaper(const std::string& path);
    // What a change of the window's reaches: the desktop, the Active Desktop and the clock.
    ApplyServices ChangeServices() const;
    // The session's monitors, primary first; tests stand in for them.
    virtual std::vector<Monitor> SessionMonitorList() const { return SessionMonitors(); }

    // The last entry below entry `index`, or the nearest entry that entry `index` lies below; -1 for none.
    int FindSubdirectoryEntry(int index) const;
    int FindParentEntry(int index) const;
    // The last entry of the list whose path matches, -1 for none.
    int LastEntryWhere(const std::function<bool(const std::string& entry)>& matches) const;

    // What the directory scan asks of the window.
    bool IsBmpEnabled() const override;
    bool IsJpgEnabled() const override;
    bool IsGifEnabled() const override;
    bool IsPngEnabled() const override;
    bool IsWebpEnabled() const override;
    bool IsHeicEnabled() const override;
    void AddCandidate(const std::string& path) override;
    bool KeepGoing() override;

    // What a change writes back.
    void SetImageLabels(const QString& current, const QString& previous) override;
    void SetTimeLabel(const QString& text) override;
    void SetLastChangeTime(TDateTime value) override { LastChangeTime = value; }

    // Controls, by their layout names.
    QLabel* Label5;
    QLabel* TimeLabel;
    QLabel* Label2;
    TPathLabel* imglabel;
    QLabel* Label3;
    TPathLabel* LastImgLabel;
    QToolButton* SpeedButton1;
    TCheckListBox* CheckListBox1;
    TDirectoryListBox* DirectoryListBox1;
    TDriveComboBox* DriveComboBox1;
    QPushButton* BtnAddDir;
    QPushButton* BtnDelDir;
    QPushButton* AddDir;
    QFrame* Panel1;
    TCheckBox* Tiled;
    TCheckBox* Stretched;
    // How Stretch stretches: exactly, fill or fit, in the order of the numbers the settings file keeps.
    // Usable only while Stretch is ticked.
    QComboBox* StretchModeBox;
    TCheckBox* autoclose;
    TSpinEdit* CloseTime;
    QLabel* Label4;
    TCheckBox* AutoChange;
    TCheckBox* TimedChange;
    QComboBox* ChangeTime;
    // "Show every picture once before repeating": random changes go through a round of the pictures.
    TCheckBox* ShowEachOnce;
    // "A different picture on each monitor": random changes give each monitor a picture of its own.
    TCheckBox* PerMonitor;
    TCheckBox* UseActiveDeskTop;
    // "Start Drivane when I log in": shows and sets the system's own record, which no settings key copies.
    TCheckBox* LoginStart;
    QGroupBox* GroupBox1;
    TCheckBox* bmpfile;
    TCheckBox* giffile;
    TCheckBox* jpgfile;
    TCheckBox* pngfile;
    TCheckBox* webpfile;
    TCheckBox* heicfile;  // .heic, .heif and .avif
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button1;
    TFileList* FileList;

    // Non-visual components.
    TTimer* CloseTimer;
    TTimer* ChangeTimer;
    TNotifyIcon* NotifyIcon1;
    TOpenPictureDialog* OpenPictureDialog1;
    TImageList* ImageList1;
    QMenu* PopupMenu1;
    QAction* ChangeWallpaper1;
    // Back to the previous picture; usable while "LASTFILE" names one and no change runs.
    QAction* PreviousWallpaper1;
    QAction* ChooseImage1;
    QAction* CloseDrivane1;
    QAction* N1;
    QAction* N2;
    QAction* AboutDrivane1;

    TAboutBox* AboutBox = nullptr;
    std::function<TAboutBox*()> makeAboutBox_;

    // The time of the last wallpaper change, and the highest directory number known.
    TDateTime LastChangeTime = 0;
    int HighestDirNumber = -1;
    // True while the directory list (not the browser) is shown.
    bool DirectoryListShown = false;

Q_SIGNALS:
    // The window was closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void CreateDirectoryControls(AnchorLayout& layout);
    void CreateIntervalBox(AnchorLayout& layout);
    void CreateStretchModeBox(AnchorLayout& panelLayout);
    void CreateComponents();
    void WireEvents();
    void SetTabOrder();
    void SetAutoCloseHint();
    // The tray menu's commands that start something of the window (a change, the picture dialog, the about
    // box); closing is always there.
    void EnableTrayCommands(bool enabled);
    void UpdatePreviousCommand();
    TDateTime Now() const;
    // A fresh access object on the settings file, for one handler.
    static IniFile Settings();
    // Writes one display option, then hands what the file holds now to the desktop with `set`.
    void ApplyDisplayOption(std::string_view key, int value, void (TForm1::*set)(IniFile& settings));
    void SetTileFrom(IniFile& settings);
    void SetStretchFrom(IniFile& settings);

    FormServices services_;
    bool shownOnce_ = false;
    bool closed_ = false;
    bool changing_ = false;
};

}  // namespace drivane
