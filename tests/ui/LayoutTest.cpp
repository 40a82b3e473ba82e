/*
 * Checks the main window as it is built: the names, captions and tooltips of its controls, how
 * they move when the window is resized, the order in which Tab reaches them, and what Enter and
 * the popup menu do. The tests get their form from Start() of the shared fixture and reach its
 * controls through its members or by object name. Those that need real geometry, focus or key
 * handling also show the window and let the event loop run for 10 ms before measuring or typing.
 * Results are read from the widgets themselves or from the form's changes counter and IsClosed().
 */
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ui/FormFixture.h"
#include "ui/controls/TCheckBox.h"
#include "ui/controls/TCheckListBox.h"
#include "ui/controls/TSpinEdit.h"

namespace drivane::test {
namespace {

using LayoutTest = FormTest;

TEST_F(LayoutTest, ControlsCarryTheirNamesCaptionsAndTooltips) {
    TestForm& f = Start();
    struct Expected {
        const char* name;
        const char* caption;
        const char* tooltip;
    };
    const Expected controls[] = {
        {"BtnDelDir", "Remove Directory", "Remove selected directory from list"},
        {"AddDir", "Add Directory", "Add Directory to list"},
        {"Tiled", "Tile", "Set the wallpaper as tiled"},
        {"Stretched", "Stretch", "Stretch the wallpaper"},
        {"AutoChange", "Randomly change wallpaper when program starts",
         "Chanche wallpaper randomly when the program is executed"},
        {"TimedChange", "Change wallpaper every:", "Change Wallpaper after some time"},
        {"ShowEachOnce", "Show every picture once before repeating",
         "Go through all the pictures in random order before showing any of them again"},
        {"PerMonitor", "A different picture on each monitor",
         "With more than one monitor, each change gives every monitor a picture of its own"},
        {"UseActiveDeskTop", "Change Active Desktop image", "Check this option if you have Active Desktop"},
        {"LoginStart", "Start Drivane when I log in", "Start Drivane each time you log in to this computer"},
        {"bmpfile", ".BMP", ""},
        {"giffile", ".GIF", ""},
        {"jpgfile", ".JPG", ".jpg, .jpeg, .jpe and .jfif pictures"},
        {"pngfile", ".PNG", ".png pictures"},
        {"webpfile", ".WEBP", ".webp pictures"},
        {"heicfile", ".HEIC", ".heic, .heif and .avif pictures (photos of phones and cameras)"},
        {"Button2", "Change wallpaper", "Randomly changes wallpaper"},
        {"Button3", "Choose image", "Choose image to use for wallpaper"},
        {"Button1", "Close", "Duh!?"},
    };
    for (const Expected& c : controls) {
        // The search goes through nested children by object name, so controls inside a panel or
        // group box are found too. QAbstractButton is the common base of push buttons and check
        // boxes, which lets one table cover both. The assertion below ends the test on a missing
        // name before the pointer is used.
        const auto* button = f.findChild<QAbstractButton*>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), c.caption) << c.name;
        EXPECT_EQ(button->toolTip(), c.tooltip) << c.name;
    }
    EXPECT_EQ(f.findChild<QGroupBox*>("GroupBox1")->title(), "File types");
    EXPECT_EQ(f.findChild<QLabel*>("Label5")->text(), "Last image loaded at:");
    EXPECT_EQ(f.findChild<QLabel*>("Label4")->text(), "seconds");
    EXPECT_EQ(f.StretchModeBox->toolTip(), "How to stretch the wallpaper");
    // Asserted rather than expected, because the loop below indexes both the combo box and a
    // three-entry list with i.
    ASSERT_EQ(f.StretchModeBox->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.StretchModeBox->itemText(i), (QStringList{"Exactly", "Fill", "Fit"}[i]));
        EXPECT_FALSE(f.StretchModeBox->itemData(i, Qt::ToolTipRole).toString().isEmpty()) << i;
    }
    // The position in this list is what the settings file stores, so a lost or added entry would
    // change the meaning of a stored interval.
    ASSERT_EQ(f.ChangeTime->count(), 14);
    EXPECT_EQ(f.ChangeTime->itemText(0), "1 Minute");
    EXPECT_EQ(f.ChangeTime->itemText(13), "2 Weeks");

    std::vector<std::pair<QString, QString>> menu;
    // Actions are compared in menu order as name and text, with a separator written as a dash. The
    // names do not follow the texts: the object named CloseDrivane1 is expected to be a separator,
    // and the text Close Drivane belongs to N1.
    for (const QAction* item : f.PopupMenu1->actions()) {
        menu.emplace_back(item->objectName(), item->isSeparator() ? "-" : item->text());
    }
    EXPECT_EQ(menu, (std::vector<std::pair<QString, QString>>{{"ChangeWallpaper1", "Change Wallpaper"},
                                                              {"PreviousWallpaper1", "Previous Wallpaper"},
                                                              {"ChooseImage1", "ChooseImage"},
                                                              {"CloseDrivane1", "-"},
                                                              {"N1", "Close Drivane"},
                                                              {"N2", "-"},
                                                              {"AboutDrivane1", "About Drivane"}}));
    EXPECT_FALSE(f.AboutDrivane1->icon().isNull());
}

TEST_F(LayoutTest, ResizingKeepsTheAnchoredDistances) {
    TestForm& f = Start();
    f.show();
    QTest::qWait(10);
    // The size the window opens with is also its minimum, so it is taken before any resizing and
    // used again at the end of the test.
    const QSize small = f.size();
    EXPECT_EQ(f.minimumSize(), small);
    EXPECT_EQ(f.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Positions are mapped to the form first, so the result also holds for a widget inside another
    // container. QRect::right() is left plus width minus one, so the values are one more than the
    // visible gap: in a form 400 wide, a button at x 300 with width 80 gives 400 - 379 = 21. The
    // extra one is in both measurements and cancels out in the comparison.
    const auto fromBottomRight = [&](const QWidget* w) {
        const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
        return QPoint(f.width() - r.right(), f.height() - r.bottom());
    };
    const QRect list = f.CheckListBox1->geometry();
    const QPoint button2 = f.Button2->pos();
    // Measured from the window's bottom to the control's top edge, so it stays equal only when the
    // control moves down by the full growth in height.
    const int button2FromBottom = f.height() - f.Button2->y();
    const QPoint loginStartFromBottomLeft(f.LoginStart->x(), f.height() - f.LoginStart->y());
    const QPoint eachOnceFromBottomLeft(f.ShowEachOnce->x(), f.height() - f.ShowEachOnce->y());
    const QPoint button1 = fromBottomRight(f.Button1);
    const QPoint types = fromBottomRight(f.GroupBox1);
    const QPoint tiled = f.Tiled->pos();
    // y() is relative to the parent, so this control and the next are measured against the height
    // of the panel that holds them, not the form's.
    const int stretchedFromPanelBottom = f.Stretched->parentWidget()->height() - f.Stretched->y();
    const int modeFromPanelBottom = f.StretchModeBox->parentWidget()->height() - f.StretchModeBox->y();
    // Button3 is expected to keep its relative place rather than a fixed distance, so its centre
    // is kept as a fraction of the width. The later comparison allows 0.01, which is 6 pixels in a
    // window 600 wide, to absorb whole-pixel rounding.
    const double button3Centre = (f.Button3->x() + f.Button3->width() / 2.0) / f.width();
    const QPoint label = f.TimeLabel->pos();

    f.resize(small.width() + 200, small.height() + 150);
    QTest::qWait(10);
    // The list takes up the whole growth: its top left corner stays, and its right and bottom
    // edges move by 200 and 150.
    EXPECT_EQ(f.CheckListBox1->geometry(), list.adjusted(0, 0, 200, 150));
    EXPECT_EQ(f.Button2->x(), button2.x());
    EXPECT_EQ(f.height() - f.Button2->y(), button2FromBottom);
    EXPECT_EQ(QPoint(f.LoginStart->x(), f.height() - f.LoginStart->y()), loginStartFromBottomLeft);
    EXPECT_EQ(QPoint(f.ShowEachOnce->x(), f.height() - f.ShowEachOnce->y()), eachOnceFromBottomLeft);
    EXPECT_EQ(fromBottomRight(f.Button1), button1);
    EXPECT_EQ(fromBottomRight(f.GroupBox1), types);
    EXPECT_EQ(f.Tiled->pos(), tiled);
    EXPECT_EQ(f.Stretched->parentWidget()->height() - f.Stretched->y(), stretchedFromPanelBottom);
    EXPECT_EQ(f.StretchModeBox->parentWidget()->height() - f.StretchModeBox->y(), modeFromPanelBottom);
    EXPECT_NEAR((f.Button3->x() + f.Button3->width() / 2.0) / f.width(), button3Centre, 0.01);
    EXPECT_EQ(f.TimeLabel->pos(), label);

    // Qt clamps a request below the minimum size to that minimum, which brings the window back to
    // the size it started with.
    f.resize(100, 100);
    QTest::qWait(10);
    EXPECT_EQ(f.size(), small);
}

TEST_F(LayoutTest, TabOrderFollowsTheLayout) {
    TestForm& f = Start();
    const std::vector<QWidget*> expected = {
        f.CheckListBox1, f.BtnAddDir,        f.BtnDelDir,  f.Tiled,       f.Stretched,  f.StretchModeBox,
        f.autoclose,     f.CloseTime,        f.AutoChange, f.TimedChange, f.ChangeTime, f.ShowEachOnce,
        f.PerMonitor,    f.UseActiveDeskTop, f.LoginStart, f.bmpfile,     f.giffile,    f.jpgfile,
        f.pngfile,       f.webpfile,         f.heicfile,   f.Button2,     f.Button3,    f.Button1};
    std::vector<QWidget*> order;
    QWidget* w = f.CheckListBox1;
    // The focus chain is a ring that also holds containers and inner editors, so widgets outside
    // the expected list are skipped and repeats ignored. The loop ends once 24 are collected; the
    // guard of 200 steps stops it when an expected widget is missing from the chain, and the
    // comparison below then fails on a shorter list.
    for (int guard = 0; guard < 200 && order.size() < expected.size(); ++guard, w = w->nextInFocusChain()) {
        if (std::find(expected.begin(), expected.end(), w) != expected.end() &&
            std::find(order.begin(), order.end(), w) == order.end()) {
            order.push_back(w);
        }
    }
    EXPECT_EQ(order, expected);
}

// The Tab key visits every control that takes focus and nothing the user cannot see focused (the panel
// and the frame only hold controls).
TEST_F(LayoutTest, TabKeyStopsOnlyAtControls) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\n");  // how to stretch can be chosen only while stretching
    TestForm& f = Start();
    f.show();
    // Keyboard focus belongs to the active window; without one, QApplication::focusWidget() can be
    // null and the key clicks would have no target.
    f.activateWindow();
    QTest::qWait(10);
    // Starting on the list means the first Tab must land on BtnAddDir and the last of the 24
    // presses must wrap round to the list, which is why the list closes the expected order.
    f.CheckListBox1->setFocus();
    const std::vector<QWidget*> expected = {
        f.BtnAddDir,        f.BtnDelDir,  f.Tiled,       f.Stretched,  f.StretchModeBox, f.autoclose,
        f.CloseTime,        f.AutoChange, f.TimedChange, f.ChangeTime, f.ShowEachOnce,   f.PerMonitor,
        f.UseActiveDeskTop, f.LoginStart, f.bmpfile,     f.giffile,    f.jpgfile,        f.pngfile,
        f.webpfile,         f.heicfile,   f.Button2,     f.Button3,    f.Button1,        f.CheckListBox1};
    std::vector<QWidget*> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The key goes to whatever has focus at that moment, so one wrong stop shifts the rest of
        // the sequence and shows up in the comparison.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // The spin edit and the combo box hand focus to their inner line edits.
        visited.push_back(
            focused != nullptr && focused->focusProxy() == nullptr &&
                    (focused->parentWidget() == f.CloseTime || focused->parentWidget() == f.ChangeTime)
                ? focused->parentWidget()
                : focused);
    }
    EXPECT_EQ(visited, expected);
}

// Return sent to the form itself reaches the default button, which makes one change. Once
// BtnAddDir has focus, the same key presses that button instead: the counter stays at 1 and the
// directory list view is left, which shows in the button's caption and tooltip and in AddDir being
// visible while BtnDelDir is hidden.
TEST_F(LayoutTest, EnterPressesTheDefaultButtonUnlessAnotherButtonHasFocus) {
    TestForm& f = Start();
    f.show();
    QTest::qWait(10);
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(f.changes, 1);
    f.BtnAddDir->setFocus();
    QTest::keyClick(f.BtnAddDir, Qt::Key_Return);
    EXPECT_EQ(f.changes, 1);
    EXPECT_FALSE(f.DirectoryListShown);
    EXPECT_EQ(f.BtnAddDir->text(), "View Directories");
    EXPECT_EQ(f.BtnAddDir->toolTip(), "View Directories List");
    EXPECT_TRUE(f.AddDir->isVisibleTo(&f));
    EXPECT_FALSE(f.BtnDelDir->isVisibleTo(&f));
}

// Triggering an action runs its handler without opening the menu or showing the window. The change
// comes first because the second action closes the form.
TEST_F(LayoutTest, MenuItemsShareTheButtonsHandlers) {
    TestForm& f = Start();
    f.ChangeWallpaper1->trigger();
    EXPECT_EQ(f.changes, 1);
    f.N1->trigger();
    EXPECT_TRUE(f.IsClosed());
}

}  // namespace
}  // namespace drivane::test
