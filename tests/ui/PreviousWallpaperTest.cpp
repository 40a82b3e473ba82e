// The tray menu's "Previous Wallpaper": back to the picture "LASTFILE" names, through the apply pipeline.
#include <QAction>
#include <QImage>
#include <QMenu>

#include "settings/IniFile.h"
#include "support/Pictures.h"
#include "ui/FormFixture.h"
#include "ui/controls/TPathLabel.h"

namespace drivane::test {
namespace {

class PreviousWallpaperTest : public FormTest {
protected:
    std::string Key(const char* key) { return IniFile(SettingsPath()).ReadString("DRIVANE", key, "<none>"); }
    QRgb WallpaperColour() {
        return QImage(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP").pixel(0, 0);
    }
};

TEST_F(PreviousWallpaperTest, BringsTheLastPictureBackAndASecondClickTheOneBefore) {
    const std::string red = home.file("pics/red.bmp");
    const std::string green = home.file("pics/green.bmp");
    ASSERT_TRUE(WritePicture(red, 8, 8, Qt::red));
    ASSERT_TRUE(WritePicture(green, 8, 8, Qt::green));
    // A settings file from before the per-monitor option, on two monitors: one picture for all, as before.
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTUALFILE=" + green + "\nLASTFILE=" + red + "\n");
    TestForm& f = Start();
    f.monitors = {{"LEFT", QRect(0, 0, 800, 600)}, {"RIGHT", QRect(800, 0, 600, 800)}};
    ASSERT_TRUE(f.PreviousWallpaper1->isEnabled());
    desktop.calls.clear();

    f.PreviousWallpaper1->trigger();
    EXPECT_EQ(Key("ACTUALFILE"), red);
    EXPECT_EQ(Key("LASTFILE"), green);
    EXPECT_EQ(f.imglabel->text(), QString::fromStdString(red));
    EXPECT_EQ(f.LastImgLabel->text(), QString::fromStdString(green));
    EXPECT_EQ(WallpaperColour(), QColor(Qt::red).rgb());
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"file " + paths::ConvertedBitmapPath(), "tile 0",
                                                       "stretch 1", "refresh", "active set"}));
    EXPECT_EQ(f.changes, 0) << "no random change";

    f.PreviousWallpaper1->trigger();
    EXPECT_EQ(Key("ACTUALFILE"), green);
    EXPECT_EQ(WallpaperColour(), QColor(Qt::green).rgb());
    EXPECT_TRUE(presenter.errors.empty());
}

// Offered only while "LASTFILE" names a picture, as the file says when the menu opens.
TEST_F(PreviousWallpaperTest, GreyedWhileThereIsNoPreviousPicture) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nLASTFILE=/pics/a.jpg\n");
    TestForm& f = Start();
    EXPECT_TRUE(f.PreviousWallpaper1->isEnabled());
    const struct {
        const char* lastFile;  // the line in the file, or none
        bool offered;
    } cases[] = {
        {"", false}, {"LASTFILE=\n", false}, {"LASTFILE=N/A.\n", false}, {"LASTFILE=/pics/b.jpg\n", true}};
    for (const auto& c : cases) {
        WriteSettings(std::string("[DRIVANE]\nSTRETCH=1\n") + c.lastFile);
        Q_EMIT f.PopupMenu1->aboutToShow();
        EXPECT_EQ(f.PreviousWallpaper1->isEnabled(), c.offered) << c.lastFile;
    }
    // The handler asks the file itself: an item shown before the file lost its picture changes nothing.
    WriteSettings("[DRIVANE]\nSTRETCH=1\nLASTFILE=\n");
    desktop.calls.clear();
    f.PreviousWallpaperClick();
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_EQ(Key("ACTUALFILE"), "<none>");
}

}  // namespace
}  // namespace drivane::test
