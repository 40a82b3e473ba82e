// The main window's controls: names, captions, tooltips, initial states, places and anchors.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <utility>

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
#include "ui/controls/TPathLabel.h"
#include "ui/controls/TSpinEdit.h"
#include "ui/controls/TTimer.h"
#include "ui/controls/WheelNeedsFocus.h"

namespace drivane {

namespace {

// Client area of the 390 x 371 window frame, which is also the smallest the window may become.
constexpr QSize kDesignClientSize(382, 367);

// Returns the control it was given with its concrete type kept, so that making, naming and
// assigning fit in one expression. An empty tooltip leaves the control's own untouched.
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
    // In a dialog an auto-default button takes over the Enter key when it gets the focus. Switched
    // off here, it leaves Enter to Button2, which CreateControls makes the default.
    button->setAutoDefault(false);
    return button;
}

// One row per plain control: the settings-key table's counterpart for the window. Captions, tooltips and
// design bounds are the window's own; `parent` is the box the control sits in.
enum class ControlParent { Window, Panel, FileTypes };

// The member pointer says which field of the window receives the new control, so a table can be
// static and hold no window of its own. Bounds count from the top left corner of the box named by
// parent; a row that leaves parent out sits in the window itself.
template <typename Control>
struct ControlRow {
    Control* TForm1::*member;
    const char* name;
    const char* caption;
    const char* tooltip;
    QRect bounds;
    unsigned anchors;
    ControlParent parent = ControlParent::Window;
};

}  // namespace

// The order matters: the window's layout comes first, Panel1 and GroupBox1 come before the check
// boxes that sit in them, scaling waits until every control is placed, and the tab order comes
// last because it needs all the controls to exist.
void TForm1::CreateControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Drivane"));
    setWindowIcon(pictures::ProgramIcon());
    auto* layout = new AnchorLayout(this, kDesignClientSize);

    // Built once and shared, since the rows hold member pointers and literals only. A further
    // plain label needs a field in the class and a row here.
    static const ControlRow<QLabel> kLabels[] = {
        {&TForm1::Label5, "Label5", "Last image loaded at:", "", {8, 0, 101, 13}, akLeft | akTop},
        {&TForm1::TimeLabel, "TimeLabel", "N/A", "", {112, 0, 20, 13}, akLeft | akTop},
        {&TForm1::Label2, "Label2", "Last image loaded:", "", {8, 17, 89, 13}, akLeft | akTop},
        {&TForm1::Label3, "Label3", "Previous image:", "", {8, 33, 75, 13}, akLeft | akTop},
        {&TForm1::Label4, "Label4", "seconds", "", {148, 175, 40, 13}, akLeft | akBottom},
    };
    for (const ControlRow<QLabel>& row : kLabels) {
        this->*row.member = MakeLabel(this, row.name, QString::fromUtf8(row.caption));
        layout->Place(this->*row.member, row.bounds, row.anchors, true);
    }
    // The picture paths reach to the window's right edge and lose their middle when longer.
    imglabel = Named(new TPathLabel(QStringLiteral("N/A"), this), "imglabel");
    // In design units the path runs from 104 to 374, which leaves 8 to the right edge of the 382
    // wide client area. LastImgLabel starts further left, at 88, because its caption is shorter,
    // and is 286 wide to end at the same 374.
    layout->Place(imglabel, {104, 17, 270, 13}, akLeft | akTop | akRight);
    LastImgLabel = Named(new TPathLabel(QStringLiteral("N/A"), this), "LastImgLabel");
    layout->Place(LastImgLabel, {88, 33, 286, 13}, akLeft | akTop | akRight);

    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1", QStringLiteral("Shows the About Box"));
    SpeedButton1->setAutoRaise(true);
    // Without focus the button stays out of the Tab chain, which is why SetTabOrder does not list
    // it.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setIcon(QIcon(pictures::AboutGlyph()));
    layout->Place(SpeedButton1, {360, 0, 17, 17}, akTop | akRight);

    CreateDirectoryControls(*layout);

    // BtnDelDir and AddDir have the same bounds and anchors on purpose: ShowDirectoryList shows
    // one and hides the other, so a change to one row belongs in both. It also replaces the
    // caption and tooltip that BtnAddDir gets here.
    static const ControlRow<QPushButton> kButtons[] = {
        {&TForm1::BtnAddDir,
         "BtnAddDir",
         "Add directories",
         "Add Directories to list",
         {16, 144, 97, 25},
         akLeft | akBottom},
        {&TForm1::BtnDelDir,
         "BtnDelDir",
         "Remove Directory",
         "Remove selected directory from list",
         {184, 144, 99, 25},
         akRight | akBottom},
        {&TForm1::AddDir,
         "AddDir",
         "Add Directory",
         "Add Directory to list",
         {184, 144, 99, 25},
         akRight | akBottom},
        {&TForm1::Button2,
         "Button2",
         "Change wallpaper",
         "Randomly changes wallpaper",
         {8, 334, 97, 25},
         akLeft | akBottom},
        {&TForm1::Button3,
         "Button3",
         "Choose image",
         "Choose image to use for wallpaper",
         {145, 334, 97, 25},
         akBottom},
        {&TForm1::Button1, "Button1", "Close", "Duh!?", {282, 334, 95, 25}, akRight | akBottom},
    };
    for (const ControlRow<QPushButton>& row : kButtons) {
        this->*row.member =
            MakeButton(this, row.name, QString::fromUtf8(row.caption), QString::fromUtf8(row.tooltip));
        layout->Place(this->*row.member, row.bounds, row.anchors);
    }
    Button2->setDefault(true);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::NoFrame);
    layout->Place(Panel1, {296, 48, 73, 89}, akTop | akRight | akBottom);
    // The panel has a layout of its own, whose design size repeats the width and height the panel
    // was placed with. Its rows are therefore measured from the panel's corner; change the two
    // sizes together.
    auto* panelLayout = new AnchorLayout(Panel1, {73, 89});

    GroupBox1 = Named(new QGroupBox(QStringLiteral("File types"), this), "GroupBox1",
                      QStringLiteral("File types allowed as source for the wallpaper"));
    layout->Place(GroupBox1, {302, 190, 73, 136}, akRight | akBottom);
    // As with the panel, 73 by 136 repeats the group's placed size. The six type rows start at 16
    // and step by 18, so the last starts at 106 and ends at 123, inside the 136.
    auto* typesLayout = new AnchorLayout(GroupBox1, {73, 136});

    // The spin box and the combo box are made before the check boxes: made last, the spin box (a compound
    // control) stayed at the end of the focus chain whatever setTabOrder asked (Qt 6.4).
    CloseTime = Named(new TSpinEdit(2, 60, 30, this), "CloseTime",
                      QStringLiteral("Seconds to wait before autoclose"));
    layout->Place(CloseTime, {104, 171, 41, 22}, akLeft | akBottom);
    WheelNeedsFocus(CloseTime);
    CreateIntervalBox(*layout);
    CreateStretchModeBox(*panelLayout);

    // The tooltip of autoclose stands only until SetAutoCloseHint puts in one that names the
    // chosen number of seconds.
    static const ControlRow<TCheckBox> kCheckBoxes[] = {
        {&TForm1::Tiled,
         "Tiled",
         "Tile",
         "Set the wallpaper as tiled",
         {0, 12, 72, 13},
         akTop | akRight,
         ControlParent::Panel},
        {&TForm1::Stretched,
         "Stretched",
         "Stretch",
         "Stretch the wallpaper",
         {0, 44, 72, 13},
         akRight | akBottom,
         ControlParent::Panel},
        {&TForm1::autoclose,
         "autoclose",
         "Autoclose after",
         "cierra automaticamente el programa 30 segundos despues de iniciado, y se ejecuta minimizado",
         {8, 175, 97, 13},
         akLeft | akBottom},
        {&TForm1::AutoChange,
         "AutoChange",
         "Randomly change wallpaper when program starts",
         "Chanche wallpaper randomly when the program is executed",
         {8, 198, 257, 13},
         akLeft | akBottom},
        {&TForm1::TimedChange,
         "TimedChange",
         "Change wallpaper every:",
         "Change Wallpaper after some time",
         {8, 221, 137, 17},
         akLeft | akBottom},
        // How the changes choose, under the row of the timed change.
        {&TForm1::ShowEachOnce,
         "ShowEachOnce",
         "Show every picture once before repeating",
         "Go through all the pictures in random order before showing any of them again",
         {8, 244, 257, 13},
         akLeft | akBottom},
        {&TForm1::PerMonitor,
         "PerMonitor",
         "A different picture on each monitor",
         "With more than one monitor, each change gives every monitor a picture of its own",
         {8, 267, 257, 13},
         akLeft | akBottom},
        {&TForm1::UseActiveDeskTop,
         "UseActiveDeskTop",
         "Change Active Desktop image",
         "Check this option if you have Active Desktop",
         {8, 290, 169, 13},
         akLeft | akBottom},
        {&TForm1::LoginStart,
         "LoginStart",
         "Start Drivane when I log in",
         "Start Drivane each time you log in to this computer",
         {8, 313, 169, 13},
         akLeft | akBottom},
        // Six types in the room three had: rows 18 apart, the group grown down towards the buttons' row; the
        // rows keep their proportions as the group grows, so they stay evenly spaced.
        {&TForm1::bmpfile, "bmpfile", ".BMP", "", {12, 16, 56, 17}, akLeft, ControlParent::FileTypes},
        {&TForm1::giffile, "giffile", ".GIF", "", {12, 34, 56, 17}, akLeft, ControlParent::FileTypes},
        {&TForm1::jpgfile,
         "jpgfile",
         ".JPG",
         ".jpg, .jpeg, .jpe and .jfif pictures",
         {12, 52, 56, 17},
         akLeft,
         ControlParent::FileTypes},
        {&TForm1::pngfile,
         "pngfile",
         ".PNG",
         ".png pictures",
         {12, 70, 56, 17},
         akLeft,
         ControlParent::FileTypes},
        {&TForm1::webpfile,
         "webpfile",
         ".WEBP",
         ".webp pictures",
         {12, 88, 56, 17},
         akLeft,
         ControlParent::FileTypes},
        {&TForm1::heicfile,
         "heicfile",
         ".HEIC",
         ".heic, .heif and .avif pictures (photos of phones and cameras)",
         {12, 106, 56, 17},
         akLeft,
         ControlParent::FileTypes},
    };
    for (const ControlRow<TCheckBox>& row : kCheckBoxes) {
        // The row's box decides the layout, and the layout's widget then becomes the control's
        // parent. Taking both from one choice keeps the parent and the origin of the bounds in
        // step. A new ControlParent value needs a branch here, or its rows land in the window.
        AnchorLayout* target = row.parent == ControlParent::Panel       ? panelLayout
                               : row.parent == ControlParent::FileTypes ? typesLayout
                                                                        : layout;
        QWidget* parent = target->parentWidget();
        this->*row.member = Named(new TCheckBox(QString::fromUtf8(row.caption), parent), row.name,
                                  QString::fromUtf8(row.tooltip));
        target->Place(this->*row.member, row.bounds, row.anchors);
    }
    // Right-to-left direction puts the box to the right of its caption, so both check marks line
    // up along the panel's right side.
    for (TCheckBox* captionLeft : {Tiled, Stretched}) {
        captionLeft->setLayoutDirection(Qt::RightToLeft);
    }
    // FormCreate later loads the stored values over these states, and a click handler runs there
    // when the two differ. Changing a state here therefore also changes which handlers run at
    // start-up.
    for (TCheckBox* checked : {Stretched, bmpfile, giffile, jpgfile, pngfile, webpfile, heicfile}) {
        checked->setChecked(true);
    }

    FileList = Named(new TFileList(this), "FileList");
    // The user never meets this list here: it is hidden, disabled, without focus and placed with
    // no height.
    FileList->setVisible(false);
    FileList->setEnabled(false);
    FileList->setFocusPolicy(Qt::NoFocus);
    layout->Place(FileList, {235, 8, 1, 0}, akLeft | akTop);

    // All three layouts go in together, after the last Place. A further box with a layout of its
    // own has to join this list.
    ScaleWindow(font(), {layout, panelLayout, typesLayout});
    // Read after ScaleWindow, so that the smallest size and the opening size both follow the
    // scaled layout and not the design numbers.
    setMinimumSize(layout->minimumSize());
    resize(layout->minimumSize());

    SetTabOrder();
}

// The folder list and, in its place while a folder is being chosen, the folder browser and drive box.
void TForm1::CreateDirectoryControls(AnchorLayout& layout) {
    // The list and the browser pair cover the same area: the list runs from 48 to 140, the browser
    // from 48 to 121 and the drive box below it from 122 to 141. When the window grows taller, the
    // browser stretches and the drive box keeps to the bottom.
    CheckListBox1 = Named(new TCheckListBox(this), "CheckListBox1",
                          QStringLiteral("Check the directory to search Images in its subdirectories"));
    layout.Place(CheckListBox1, {8, 48, 281, 92}, akLeft | akTop | akRight | akBottom);
    DirectoryListBox1 =
        Named(new TDirectoryListBox(this), "DirectoryListBox1",
              QStringLiteral("Open a directory and click on Add directory to add it to the list"));
    layout.Place(DirectoryListBox1, {8, 48, 281, 73}, akLeft | akTop | akRight | akBottom);
    // The drive box is handed the directory browser, so the browser has to be made first.
    DriveComboBox1 = Named(new TDriveComboBox(DirectoryListBox1, this), "DriveComboBox1",
                           QStringLiteral("Choose drive for the directory"));
    layout.Place(DriveComboBox1, {8, 122, 281, 19}, akLeft | akRight | akBottom);
    // The window starts in the list view. AddDir belongs to the browser view too but is made
    // later, from the button table; ShowDirectoryList(true) at the end of FormCreate hides it.
    for (QWidget* browser :
         {static_cast<QWidget*>(DirectoryListBox1), static_cast<QWidget*>(DriveComboBox1)}) {
        browser->setVisible(false);
        browser->setEnabled(false);
    }
}

// The position of an item is what ChangeTimeChange stores and what the check for a due change
// receives. "30 Minutes" is kept as 4, so an item inserted or moved in the list below would give
// stored settings another meaning.
void TForm1::CreateIntervalBox(AnchorLayout& layout) {
    ChangeTime =
        Named(new QComboBox(this), "ChangeTime", QStringLiteral("Time to wait before changing wallpaper"));
    // Editable so that the field can show a text that is no item. NoInsert keeps typed text from
    // joining the list and shifting the positions.
    ChangeTime->setEditable(true);
    ChangeTime->setInsertPolicy(QComboBox::NoInsert);
    // Becoming editable gives the box a completer, so it can only be taken away after setEditable.
    // With it, typed letters would be filled up to an item's text.
    ChangeTime->setCompleter(nullptr);
    ChangeTime->addItems({QStringLiteral("1 Minute"), QStringLiteral("5 Minutes"),
                          QStringLiteral("10 Minutes"), QStringLiteral("15 Minutes"),
                          QStringLiteral("30 Minutes"), QStringLiteral("45 Minutes"),
                          QStringLiteral("1 Hour"), QStringLiteral("2 Hours"), QStringLiteral("5 Hours"),
                          QStringLiteral("12 Hours"), QStringLiteral("1 Day"), QStringLiteral("3 Days"),
                          QStringLiteral("1 Week"), QStringLiteral("2 Weeks")});
    // "Select Time" is the field's text, not an item: nothing is selected until an interval is chosen.
    ChangeTime->setCurrentIndex(-1);
    // Has to follow the index change, which rewrites the field's text and would wipe this one out.
    ChangeTime->setEditText(QStringLiteral("Select Time"));
    WheelNeedsFocus(ChangeTime);
    layout.Place(ChangeTime, {152, 217, 105, 21}, akLeft | akBottom);
}

// Under Stretch, at the panel's bottom with it: how Stretch stretches.
void TForm1::CreateStretchModeBox(AnchorLayout& panelLayout) {
    // The box belongs to the panel, not the window, so its bounds count from the panel's corner.
    // Stretched ends at 57 there and this box starts at 64.
    StretchModeBox = Named(new QComboBox(panelLayout.parentWidget()), "StretchModeBox",
                           QStringLiteral("How to stretch the wallpaper"));
    // In the order of the numbers the settings file keeps.
    const std::pair<const char*, const char*> modes[] = {
        {"Exactly", "Stretch to the screen's size, whatever the picture's proportions"},
        {"Fill", "Cover the screen, keeping the picture's proportions; what overflows is cut off"},
        {"Fit", "Show the whole picture, keeping its proportions, with bars beside or above it"},
    };
    for (const auto& [caption, hint] : modes) {
        StretchModeBox->addItem(QString::fromUtf8(caption));
        // The hint goes to the item just added, the last one, and shows when the mouse rests on
        // that item in the open list.
        StretchModeBox->setItemData(StretchModeBox->count() - 1, QString::fromUtf8(hint), Qt::ToolTipRole);
    }
    StretchModeBox->setCurrentIndex(0);
    WheelNeedsFocus(StretchModeBox);
    panelLayout.Place(StretchModeBox, {0, 64, 73, 21}, akRight | akBottom);
}

// Each call puts one control right after another, so the pairs must run from front to back: 27
// controls make 26 calls. Both directory views can be listed because Tab passes over hidden and
// disabled controls.
void TForm1::SetTabOrder() {
    const QList<QWidget*> windowOrder = {
        CheckListBox1, DirectoryListBox1, DriveComboBox1,   BtnAddDir,  BtnDelDir,  AddDir,      Tiled,
        Stretched,     StretchModeBox,    autoclose,        CloseTime,  AutoChange, TimedChange, ChangeTime,
        ShowEachOnce,  PerMonitor,        UseActiveDeskTop, LoginStart, bmpfile,    giffile,     jpgfile,
        pngfile,       webpfile,          heicfile,         Button2,    Button3,    Button1};
    for (qsizetype i = 1; i < windowOrder.size(); ++i) {
        setTabOrder(windowOrder[i - 1], windowOrder[i]);
    }
}

// Makes the parts that are not laid out in the window. The image list and the menu come before the
// tray icon that is given them, and the window owns them all as their parent.
void TForm1::CreateComponents() {
    CloseTimer = new TTimer(1000, false, this);
    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    // A starting value that FormCreate replaces with the close time plus one. CloseTimerTimer
    // takes one off at each tick and closes the window at the tick that finds 0, so a Tag of 31
    // closes it at the 32nd tick.
    CloseTimer->Tag = 31;
    // Disabled until start-up has read "Change wallpaper every:": a start-up that stops early must not leave
    // timed change running behind an unchecked box.
    ChangeTimer = new TTimer(30000, false, this);
    ChangeTimer->setObjectName(QStringLiteral("ChangeTimer"));

    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // The first picture added has position 0, the one the tray icon is told to use below.
    ImageList1->Add(QIcon(pictures::ProgramPicture(16)));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ChangeWallpaper1 = PopupMenu1->addAction(QStringLiteral("Change Wallpaper"));
    PreviousWallpaper1 = PopupMenu1->addAction(QStringLiteral("Previous Wallpaper"));
    ChooseImage1 = PopupMenu1->addAction(QStringLiteral("ChooseImage"));
    // CloseDrivane1 is a separator line; the command that closes the program is N1, which CarryOut
    // triggers for Quit. A handler for closing belongs on N1.
    CloseDrivane1 = PopupMenu1->addSeparator();
    N1 = PopupMenu1->addAction(QStringLiteral("Close Drivane"));
    N2 = PopupMenu1->addSeparator();
    AboutDrivane1 = PopupMenu1->addAction(QIcon(pictures::AboutGlyph()), QStringLiteral("About Drivane"));
    const std::pair<QAction*, const char*> items[] = {{ChangeWallpaper1, "ChangeWallpaper1"},
                                                      {PreviousWallpaper1, "PreviousWallpaper1"},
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
    // The same text FormResize puts back when it ends the auto-close countdown; change both
    // together.
    NotifyIcon1->SetHint(QStringLiteral("Drivane"));
    NotifyIcon1->SetIconIndex(0);
    NotifyIcon1->SetImageList(ImageList1);
    NotifyIcon1->SetMinFormToTray(true);
    NotifyIcon1->SetPopupMenu(PopupMenu1);

    OpenPictureDialog1 = new TOpenPictureDialog(this);
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
    OpenPictureDialog1->Title = QStringLiteral("Seleccionar Fondo De Pantalla");
    // Captions and patterns alternate between the bars, four pairs in all, and semicolons part the
    // patterns within a pair.
    OpenPictureDialog1->Filter = QStringLiteral(
        "All Supported Types (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp|GIF Image (*.gif)|*.gif|JPEG "
        "Image(*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
}

}  // namespace drivane
