// The program's desktop wallpaper setter is loaded from its module at the first use that reaches a
// desktop; storing the values and a refresh with no picture to show need no module.
#include "wallpaper/desktop/DesktopModuleLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "support/TempHome.h"
#include "wallpaper/desktop/WallpaperStore.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::TempHome;
using test::WriteBytes;

// A module path where nothing lies: any use that loads the module fails, naming it.
constexpr const char* kMissingModule = "/nonexistent/drivane-desktop.so";

TEST(DesktopModuleLoader, StoresTheValuesAndAnswersANeedlessRefreshWithoutTheModule) {
    TempHome home;
    const std::string bitmap = home.file("Pictures/a.bmp");
    WriteBytes(bitmap, "BM");
    const auto wallpaper = MakeDesktopWallpaperFromModule(kMissingModule);

    // As start-up does with stretch on and no wallpaper stored yet.
    wallpaper->SetWallpaperStretch(true, StretchMode::Exactly);
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_EQ(wallpaper->TakeFailureReport(), "");

    EXPECT_FALSE(wallpaper->SetWallpaperFile(home.file("Pictures/missing.bmp")));
    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
    wallpaper->SetWallpaperTile(true);
    EXPECT_EQ(ReadBytes(paths::ConfigDirectory() + "/desktop-wallpaper"),
              "WallpaperStyle=2\nWallpaper=" + bitmap + "\nTileWallpaper=1\n");
}

TEST(DesktopModuleLoader, AUseThatReachesTheDesktopFailsNamingAModuleThatCannotBeLoaded) {
    TempHome home;
    const std::string bitmap = home.file("a.bmp");
    WriteBytes(bitmap, "BM");
    const auto wallpaper = MakeDesktopWallpaperFromModule(kMissingModule);
    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));

    for (int attempt = 0; attempt < 2; ++attempt) {  // a failed load is tried again, not remembered
        try {
            wallpaper->RefreshDesktopWallpaper();
            ADD_FAILURE() << "the refresh of a stored picture did not need the module";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(kMissingModule), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(wallpaper->GatherPictureRows(false, true, StretchMode::Exactly), Exception);
    // The monitors' own pictures are the module's to hold until its refresh.
    EXPECT_THROW(wallpaper->SetMonitorWallpapers({{"HDMI-1", QRect(0, 0, 8, 8), bitmap}}), Exception);
}

}  // namespace
}  // namespace drivane
