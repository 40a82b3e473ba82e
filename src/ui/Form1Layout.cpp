// The main window's controls: names, captions, tooltips, initial states, places and anchors.
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "tray/ImageList.h"
#include "tray/NotifyIcon.h"
#include "ui/Pictures.h"
#include "ui/TForm1.h"
#include "ui/TOpenPictureDialog.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TDirectoryListBox.h"
#include "ui/controls/TDriveComboBox.h"
#include "ui/controls/TFileList.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"

namespace drivane {

namespace {

// The layout is drawn for a 13-pixel-high 8-point font; larger platform fonts scale every place and size.
constexpr int kDesignFontHeight = 13;
// Client area of the 390 x 325 window frame, which is also the smallest the window may become.
constexpr QSize kDesignClientSize(382, 298);

template <typename Control>
Control* Named(Control* control, const char* name, const QString& tooltip = {}) {
    control->setObjectName(QString::fromLatin1(name));
    if (!tooltip.isEmpty()) {
        control->setToolTip(tooltip);
    }
    return control;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& tooltip) {
    auto* button = Named(new QPushButton(caption, parent), name, tooltip);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

void TForm1::CreateControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Drivane"));
    setWindowIcon(pictures::ProgramIcon());
    auto* layout = new AnchorLayout(this, kDesignClientSize);

    Label5 = MakeLabel(this, "Label5", QStringLiteral("Last image loaded at:"));
    layout->Place(Label5, {8, 0, 101, 13}, akLeft | akTop, true);
    TimeLabel = MakeLabel(this, "TimeLabel", QStringLiteral("N/A"));
    layout->Place(TimeLabel, {112, 0, 20, 13}, akLeft | akTop, true);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Last image loaded:"));
    layout->Place(Label2, {8, 17, 89, 13}, akLeft | akTop, true);
    imglabel = MakeLabel(this, "imglabel", QStringLiteral("N/A"));
    layout->Place(imglabel, {104, 17, 20, 13}, akLeft | akTop, true);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Previous image:"));
    layout->Place(Label3, {8, 33, 75, 13}, akLeft | akTop, true);
    LastImgLabel = MakeLabel(this, "LastImgLabel", QStringLiteral("N/A"));
    layout->Place(LastImgLabel, {88, 33, 20, 13}, akLeft | akTop, true);

    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1", QStringLiteral("Shows the About Box"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setIcon(QIcon(pictures::AboutGlyph()));
    layout->Place(SpeedButton1, {360, 0, 17, 17}, akTop | akRight);

    CheckListBox1 = Named(new TCheckListBox(this), "CheckListBox1",
                          QStringLiteral("Check the directory to search Images in its subdirectories"));
    layout->Place(CheckListBox1, {8, 48, 281, 92}, akLeft | akTop | akRight | akBottom);
    DirectoryListBox1 =
        Named(new TDirectoryListBox(this), "DirectoryListBox1",
              QStringLiteral("Open a directory and click on Add directory to add it to the list"));
    layout->Place(DirectoryListBox1, {8, 48, 281, 73}, akLeft | akTop | akRight | akBottom);
    DriveComboBox1 = Named(new TDriveComboBox(DirectoryListBox1, this), "DriveComboBox1",
                           QStringLiteral("Choose drive for the directory"));
    layout->Place(DriveComboBox1, {8, 122, 281, 19}, akLeft | akRight | akBottom);
    for (QWidget* browser :
         {static_cast<QWidget*>(DirectoryListBox1), static_cast<QWidget*>(DriveComboBox1)}) {
        browser->setVisible(false);
        browser->setEnabled(false);
    }

    BtnAddDir = MakeButton(this, "BtnAddDir", QStringLiteral("Add directories"),
                           QStringLiteral("Add Directories to list"));
    layout->Place(BtnAddDir, {16, 144, 97, 25}, akLeft | akBottom);
    BtnDelDir = MakeButton(this, "BtnDelDir", QStringLiteral("Remove Directory"),
                           QStringLiteral("Remove selected directory from list"));
    layout->Place(BtnDelDir, {184, 144, 99, 25}, akRight | akBottom);
    AddDir =
        MakeButton(this, "AddDir", QStringLiteral("Add Directory"), QStringLiteral("Add Directory to list"));
    layout->Place(AddDir, {184, 144, 99, 25}, akRight | akBottom);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);
    layout->Place(Panel1, {296, 48, 73, 89}, akTop | akRight | akBottom);
    auto* panelLayout = new AnchorLayout(Panel1, {73, 89});
    Tiled = Named(new TCheckBox(QStringLiteral("Tile"), Panel1), "Tiled",
                  QStringLiteral("Set the wallpaper as tiled"));
    Stretched = Named(new TCheckBox(QStringLiteral("Stretch"), Panel1), "Stretched",
                      QStringLiteral("Stretch the wallpaper"));
    for (TCheckBox* captionLeft : {Tiled, Stretched}) {
        captionLeft->setLayoutDirection(Qt::RightToLeft);
    }
    Stretched->setChecked(true);
    panelLayout->Place(Tiled, {0, 12, 72, 13}, akTop | akRight);
    panelLayout->Place(Stretched, {0, 62, 72, 13}, akRight | akBottom);

    autoclose =
        Named(new TCheckBox(QStringLiteral("Autoclose after"), this), "autoclose",
              QStringLiteral("cierra automaticamente el programa 30 segundos despues de iniciado, y se "
                             "ejecuta minimizado"));
    layout->Place(autoclose, {8, 175, 97, 13}, akLeft | akBottom);
    CloseTime = Named(new TSpinEdit(2, 60, 30, this), "CloseTime",
                      QStringLiteral("Seconds to wait before autoclose"));
    layout->Place(CloseTime, {104, 171, 41, 22}, akLeft | akBottom);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("seconds"));
    layout->Place(Label4, {148, 175, 40, 13}, akLeft | akBottom, true);
    AutoChange =
        Named(new TCheckBox(QStringLiteral("Randomly change wallpaper when program starts"), this),
              "AutoChange", QStringLiteral("Chanche wallpaper randomly when the program is executed"));
    layout->Place(AutoChange, {8, 198, 257, 13}, akLeft | akBottom);
    TimedChange = Named(new TCheckBox(QStringLiteral("Change wallpaper every:"), this), "TimedChange",
                        QStringLiteral("Change Wallpaper after some time"));
    layout->Place(TimedChange, {8, 221, 137, 17}, akLeft | akBottom);

    ChangeTime =
        Named(new QComboBox(this), "ChangeTime", QStringLiteral("Time to wait before changing wallpaper"));
    ChangeTime->setEditable(true);
    ChangeTime->setInsertPolicy(QComboBox::NoInsert);
    ChangeTime->setCompleter(nullptr);
    ChangeTime->addItems({QStringLiteral("1 Minute"), QStringLiteral("5 Minutes"),
                          QStringLiteral("10 Minutes"), QStringLiteral("15 Minutes"),
                          QStringLiteral("30 Minutes"), QStringLiteral("45 Minutes"),
                          QStringLiteral("1 Hour"), QStringLiteral("2 Hours"), QStringLiteral("5 Hours"),
                          QStringLiteral("12 Hours"), QStringLiteral("1 Day"), QStringLiteral("3 Days"),
                          QStringLiteral("1 Week"), QStringLiteral("2 Weeks")});
    // "Select Time" is the field's text, not an item: nothing is selected until an interval is chosen.
    ChangeTime->setCurrentIndex(-1);
    ChangeTime->setEditText(QStringLiteral("Select Time"));
    layout->Place(ChangeTime, {152, 217, 105, 21}, akLeft | akBottom);

    UseActiveDeskTop =
        Named(new TCheckBox(QStringLiteral("Change Active Desktop image"), this), "UseActiveDeskTop",
              QStringLiteral("Check this option if you have Active Desktop"));
    layout->Place(UseActiveDeskTop, {8, 244, 169, 13}, akLeft | akBottom);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("File types"), this), "GroupBox1",
                      QStringLiteral("File types allowed as source for the wallpaper"));
    layout->Place(GroupBox1, {302, 144, 73, 114}, akRight | akBottom);
    auto* typesLayout = new AnchorLayout(GroupBox1, {73, 114});
    bmpfile = Named(new TCheckBox(QStringLiteral(".BMP"), GroupBox1), "bmpfile");
    giffile = Named(new TCheckBox(QStringLiteral(".GIF"), GroupBox1), "giffile");
    jpgfile = Named(new TCheckBox(QStringLiteral(".JPG"), GroupBox1), "jpgfile");
    for (TCheckBox* type : {bmpfile, giffile, jpgfile}) {
        type->setChecked(true);
    }
    typesLayout->Place(bmpfile, {12, 18, 50, 17}, akLeft | akTop);
    typesLayout->Place(giffile, {12, 54, 50, 17}, akLeft);
    typesLayout->Place(jpgfile, {12, 90, 50, 17}, akLeft | akBottom);

    Button2 = MakeButton(this, "Button2", QStringLiteral("Change wallpaper"),
                         QStringLiteral("Randomly changes wallpaper"));
    Button2->setDefault(true);
    layout->Place(Button2, {8, 265, 97, 25}, akLeft | akBottom);
    Button3 = MakeButton(this, "Button3", QStringLiteral("Choose image"),
                         QStringLiteral("Choose image to use for wallpaper"));
    layout->Place(Button3, {145, 265, 97, 25}, akBottom);
    Button1 = MakeButton(this, "Button1", QStringLiteral("Close"), QStringLiteral("Duh!?"));
    layout->Place(Button1, {282, 265, 95, 25}, akRight | akBottom);

    FileList = Named(new TFileList(this), "FileList");
    FileList->setVisible(false);
    FileList->setEnabled(false);
    FileList->setFocusPolicy(Qt::NoFocus);
    layout->Place(FileList, {235, 8, 1, 0}, akLeft | akTop);

    // One factor for the whole window keeps the arrangement: the larger of the font's height ratio and
    // what the widest caption needs.
    double scale = QFontMetrics(font()).height() / double(kDesignFontHeight);
    for (const AnchorLayout* part : {layout, panelLayout, typesLayout}) {
        scale = std::max(scale, part->ScaleToFitCaptions());
    }
    for (AnchorLayout* part : {layout, panelLayout, typesLayout}) {
        part->SetScale(scale);
    }
    setMinimumSize(layout->minimumSize());
    resize(layout->minimumSize());

    SetTabOrder();
}

void TForm1::SetTabOrder() {
    const QList<QWidget*> windowOrder = {CheckListBox1,  DirectoryListBox1,
                                         DriveComboBox1, BtnAddDir,
                                         BtnDelDir,      AddDir,
                                         Tiled,          Stretched,
                                         autoclose,      CloseTime,
                                         AutoChange,     TimedChange,
                                         ChangeTime,     UseActiveDeskTop,
                                         bmpfile,        giffile,
                                         jpgfile,        Button2,
                                         Button3,        Button1};
    for (qsizetype i = 1; i < windowOrder.size(); ++i) {
        setTabOrder(windowOrder[i - 1], windowOrder[i]);
    }
}

void TForm1::CreateComponents() {
    CloseTimer = new TTimer(1000, false, this);
    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    CloseTimer->Tag = 31;
    // Disabled until start-up has read "Change wallpaper every:": a start-up that stops early must not leave
    // timed change running behind an unchecked box.
    ChangeTimer = new TTimer(30000, false, this);
    ChangeTimer->setObjectName(QStringLiteral("ChangeTimer"));

    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList1->Add(QIcon(pictures::ProgramPicture(16)));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ChangeWallpaper1 = PopupMenu1->addAction(QStringLiteral("Change Wallpaper"));
    ChooseImage1 = PopupMenu1->addAction(QStringLiteral("ChooseImage"));
    CloseDrivane1 = PopupMenu1->addSeparator();
    N1 = PopupMenu1->addAction(QStringLiteral("Close Drivane"));
    N2 = PopupMenu1->addSeparator();
    AboutDrivane1 = PopupMenu1->addAction(QIcon(pictures::AboutGlyph()), QStringLiteral("About Drivane"));
    const std::pair<QAction*, const char*> items[] = {{ChangeWallpaper1, "ChangeWallpaper1"},
                                                      {ChooseImage1, "ChooseImage1"},
                                                      {CloseDrivane1, "CloseDrivane1"},
                                                      {N1, "N1"},
                                                      {N2, "N2"},
                                                      {AboutDrivane1, "AboutDrivane1"}};
    for (const auto& [action, name] : items) {
        action->setObjectName(QString::fromLatin1(name));
    }

    NotifyIcon1 = new TNotifyIcon(this);
    NotifyIcon1->setObjectName(QStringLiteral("NotifyIcon1"));
    NotifyIcon1->SetHint(QStringLiteral("Drivane"));
    NotifyIcon1->SetIconIndex(0);
    NotifyIcon1->SetImageList(ImageList1);
    NotifyIcon1->SetMinFormToTray(true);
    NotifyIcon1->SetPopupMenu(PopupMenu1);

    OpenPictureDialog1 = new TOpenPictureDialog(this);
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
    OpenPictureDialog1->Title = QStringLiteral("Seleccionar Fondo De Pantalla");
    OpenPictureDialog1->Filter = QStringLiteral(
        "All Supported Types (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp|GIF Image (*.gif)|*.gif|JPEG "
        "Image(*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
}

}  // namespace drivane
