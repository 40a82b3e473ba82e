#include "ui/TForm1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/ErrorReport.h"
#include "app/WindowStateOrigin.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "ui/TAboutBox.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"

namespace drivane {

namespace {

// Connects a Qt signal to a handler as an entry from the event loop: errors end in the error report.
template <typename Sender, typename Signal>
void Wire(Sender* sender, Signal signal, TForm1* form, void (TForm1::*handler)()) {
    QObject::connect(sender, signal, form,
                     [form, handler] { Guarded([form, handler] { (form->*handler)(); }); });
}

}  // namespace

TForm1::TForm1(FormServices services) : services_(services) {
    CreateControls();
    CreateComponents();
    WireEvents();
    if (!services_.activeDesktop.Available()) {
        // The box still shows a stored choice (a settings file from another system keeps it).
        UseActiveDeskTop->setEnabled(false);
        UseActiveDeskTop->setToolTip(QStringLiteral("This system has no Active Desktop"));
    }
    // Read once, as the window is built; setting the box from here writes nothing back.
    LoginStart->setChecked(services_.startAtLogin.IsEnabled());
    connect(&Application(), &TApplication::TitleChanged, this, &QWidget::setWindowTitle);
    // A restore the window system did not report as a state change is a restore all the same.
    connect(&WindowStateOrigin::Of(this), &WindowStateOrigin::Restored, this,
            [this] { Guarded([this] { FormResize(); }); });
}

TForm1::~TForm1() = default;

void TForm1::WireEvents() {
    const std::pair<TCheckBox*, void (TForm1::*)()> boxes[] = {
        {Tiled, &TForm1::TiledClick},
        {Stretched, &TForm1::StretchedClick},
        {autoclose, &TForm1::autocloseClick},
        {AutoChange, &TForm1::AutoChangeClick},
        {bmpfile, &TForm1::bmpfileClick},
        {giffile, &TForm1::giffileClick},
        {jpgfile, &TForm1::jpgfileClick},
        {pngfile, &TForm1::pngfileClick},
        {webpfile, &TForm1::webpfileClick},
        {heicfile, &TForm1::heicfileClick},
        {UseActiveDeskTop, &TForm1::UseActiveDeskTopClick},
        {LoginStart, &TForm1::LoginStartClick},
        {ShowEachOnce, &TForm1::ShowEachOnceClick},
        {PerMonitor, &TForm1::PerMonitorClick},
        {TimedChange, &TForm1::TimedChangeClick}};
    for (const auto& [box, handler] : boxes) {
        box->OnClick = [this, handler] { (this->*handler)(); };
    }
    CloseTime->OnChange = [this] { CloseTimeChange(); };
    CloseTimer->OnTimer = [this] { CloseTimerTimer(); };
    ChangeTimer->OnTimer = [this] { ChangeTimerTimer(); };

    // The interval list: the user's choice of an item and every edit of its text; not code.
    Wire(ChangeTime, &QComboBox::activated, this, &TForm1::ChangeTimeChange);
    Wire(ChangeTime->lineEdit(), &QLineEdit::textEdited, this, &TForm1::ChangeTimeChange);
    Wire(StretchModeBox, &QComboBox::activated, this, &TForm1::StretchModeBoxChange);

    Wire(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    Wire(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    Wire(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    Wire(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    Wire(BtnAddDir, &QPushButton::clicked, this, &TForm1::BtnAddDirClick);
    Wire(AddDir, &QPushButton::clicked, this, &TForm1::DirectoryListBox1DblClick);
    Wire(BtnDelDir, &QPushButton::clicked, this, &TForm1::BtnDelDirClick);
    CheckListBox1->OnClickCheck = [this] { CheckListBox1ClickCheck(); };
    Wire(ChangeWallpaper1, &QAction::triggered, this, &TForm1::Button2Click);
    Wire(PreviousWallpaper1, &QAction::triggered, this, &TForm1::PreviousWallpaperClick);
    Wire(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::UpdatePreviousCommand);
    Wire(ChooseImage1, &QAction::triggered, this, &TForm1::Button3Click);
    Wire(N1, &QAction::triggered, this, &TForm1::Button1Click);
    Wire(AboutDrivane1, &QAction::triggered, this, &TForm1::SpeedButton1Click);
}

void TForm1::DoCreate() {
    Guarded([this] {
        try {
            FormCreate();
        } catch (...) {
            // An unattended run (a change at login with auto-close) must still end by itself: the countdown
            // runs while the error report waits, and its end closes the report too.
            if (autoclose->Checked()) {
                CloseTimer->SetEnabled(true);
            }
            throw;
        }
    });
}

IniFile TForm1::Settings() {
    return IniFile(paths::SettingsFilePath());
}

TDateTime TForm1::Now() const {
    return DateTimeFromQDateTime(services_.clock.Now());
}

void TForm1::Button1Click() {
    close();
}

void TForm1::SpeedButton1Click() {
    if (AboutBox == nullptr && makeAboutBox_) {
        AboutBox = makeAboutBox_();
    }
    if (AboutBox == nullptr) {
        return;
    }
    if (AboutBox->isVisible()) {
        throw EInvalidOperation("Cannot make a visible window modal");
    }
    AboutBox->ShowModal();
}

void TForm1::Button2Click() {
    ChangeWallpaperRandomly();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // The window becomes the active window once, right after start-up shows it. Queued, so that the
        // minimise of FormActivate does not run inside the show.
        QTimer::singleShot(0, this, [this] { Guarded([this] { FormActivate(); }); });
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the user's resizing counts: not the sizing before the first show, nor minimising, nor the window
    // system placing the newly shown window (a tiling compositor fits it into its layout).
    if (shownOnce_ && isVisible() && !isMinimized() && event->oldSize().isValid() &&
        event->oldSize() != event->size() && !WindowStateOrigin::Of(this).IsPlacement()) {
        Guarded([this] { FormResize(); });
    }
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Restoring the minimised program (from the taskbar or the tray) is the restore notification; the
        // window manager's echo of the program's own minimise is not.
        const bool echo = WindowStateOrigin::Of(this).IsEcho(event);
        if (!echo && change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized()) {
            Guarded([this] { FormResize(); });
        }
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && !closed_) {
        closed_ = true;
        Application().Close();
        Q_EMIT Closed();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused push button, or else the default button "Change wallpaper".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused != nullptr ? focused : Button2)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace drivane
