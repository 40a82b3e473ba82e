// A long random change: the window takes no input from the user while the folders are scanned, shows the
// busy cursor once the scan has taken half a second, and offers only "Close Drivane" in the tray menu;
// all of it ends with the change.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "support/LargeFolderTree.h"
#include "ui/FormFixture.h"

namespace drivane::test {
namespace {

using BusyChangeTest = FormTest;

struct DuringTheScan {
    bool probed = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool changeOffered = true;
    bool previousOffered = true;
    bool chooseOffered = true;
    bool aboutOffered = true;
    bool closeOffered = false;
    bool closedByClick = false;
};

TEST_F(BusyChangeTest, TheWindowIgnoresTheUserAndShowsItIsBusyUntilTheChangeEnds) {
    // 3,000 folders, 9,000 entries with each one's "." and "..": the scan breathes 17 times, each held
    // 150 ms, so it lasts well over the 0.8 s below however fast the machine reads folders (a larger tree
    // only costs time to make, most under Wine).
    const LargeFolderTree large(12, 250);
    ASSERT_TRUE(large.Made());
    const std::string& tree = large.Root();
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTUALFILE=none\n[DIRECTORIES]\nDIR0=" + tree +
                  "\n[CHECKED]\nDIR0=1\n");
    TestForm& f = Start();
    f.realChange = true;
    f.breathPause = std::chrono::milliseconds(150);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    DuringTheScan seen;
    // Looks while the scan lets the event loop breathe, once the busy cursor has had its time: on Windows
    // the timers that are due together may fire in any order, so it looks again shortly while it is not
    // shown yet, a few seconds at most.
    int looks = 0;
    std::function<void()> probe = [&] {
        if (f.cursor().shape() != Qt::WaitCursor && ++looks < 40) {
            QTimer::singleShot(100, &f, probe);
            return;
        }
        seen.probed = true;
        seen.cursor = f.cursor().shape();
        seen.changeOffered = f.ChangeWallpaper1->isEnabled();
        Q_EMIT f.PopupMenu1->aboutToShow();  // the menu opened during the change
        seen.previousOffered = f.PreviousWallpaper1->isEnabled();
        seen.chooseOffered = f.ChooseImage1->isEnabled();
        seen.aboutOffered = f.AboutDrivane1->isEnabled();
        seen.closeOffered = f.N1->isEnabled();
        QTest::mouseClick(f.Button2, Qt::LeftButton);  // a second change
        QTest::mouseClick(f.Button1, Qt::LeftButton);  // "Close"
        QTest::keyClick(&f, Qt::Key_Return);
        seen.closedByClick = f.IsClosed();
    };
    QTimer::singleShot(800, &f, probe);
    f.Button2->click();

    ASSERT_TRUE(seen.probed) << "the scan was over within 0.8 s; make the tree larger";
    EXPECT_EQ(seen.cursor, Qt::WaitCursor);
    EXPECT_FALSE(seen.changeOffered);
    EXPECT_FALSE(seen.previousOffered);
    EXPECT_FALSE(seen.chooseOffered);
    EXPECT_FALSE(seen.aboutOffered);
    EXPECT_TRUE(seen.closeOffered);
    EXPECT_FALSE(seen.closedByClick) << "the window's Close button worked during the scan";
    EXPECT_EQ(f.changes, 1) << "a second change was started";

    // The change went to its end; the window is itself again.
    EXPECT_EQ(IniFile(SettingsPath()).ReadString("DRIVANE", "ACTUALFILE", ""),
              tree + paths::kSeparator + "picture.bmp");
    EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor) << "the busy cursor stayed";
    EXPECT_TRUE(f.ChangeWallpaper1->isEnabled());
    EXPECT_TRUE(f.PreviousWallpaper1->isEnabled()) << "the change left a previous picture";
    EXPECT_TRUE(f.ChooseImage1->isEnabled());
    EXPECT_TRUE(f.AboutDrivane1->isEnabled());
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_TRUE(f.IsClosed());
}

}  // namespace
}  // namespace drivane::test
