#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "platform/Paths.h"
#include "support/TempHome.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::ScopedEnvironment;
using test::TempHome;
using test::WriteBytes;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

struct SessionCase {
    const char* wayland;
    const char* display;
    const char* desktop;
    std::vector<std::string> backends;
};

std::ostream& operator<<(std::ostream& out, const SessionCase& c) {
    return out << "WAYLAND_DISPLAY=" << c.wayland << " DISPLAY=" << c.display
               << " XDG_CURRENT_DESKTOP=" << c.desktop;
}

class Detection : public ::testing::TestWithParam<SessionCase> {};

TEST_P(Detection, ChoosesTheBackendsOfTheRunningDesktops) {
    const SessionCase& c = GetParam();
    const SessionEnvironment environment{c.wayland, c.display, c.desktop};
    std::vector<std::string> applying;
    for (const auto& backend : MakeDesktopBackends()) {
        if (backend->AppliesTo(environment)) {
            applying.emplace_back(backend->Name());
        }
    }
    EXPECT_THAT(applying, UnorderedElementsAreArray(c.backends));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Detection,
    ::testing::Values(
        SessionCase{"", "", "", {}}, SessionCase{"", ":0", "", {"x11-root"}},
        SessionCase{"wayland-0", ":0", "", {}}, SessionCase{"wayland-0", ":0", "GNOME", {"gnome"}},
        SessionCase{"", ":0", "GNOME", {"gnome", "x11-root"}}, SessionCase{"", "", "ubuntu:GNOME", {"gnome"}},
        SessionCase{"", "", "Budgie:GNOME", {"gnome"}}, SessionCase{"", "", "unity", {"gnome"}},
        SessionCase{"", "", "GNOME-Flashback:GNOME", {"gnome"}},
        SessionCase{"", ":1", "X-Cinnamon", {"cinnamon", "x11-root"}}, SessionCase{"", "", "mate", {"mate"}},
        SessionCase{"", ":0", "KDE", {"x11-root"}}, SessionCase{"wayland-1", "", "sway", {}},
        // Names are compared whole, not as prefixes, and empty entries name nothing.
        SessionCase{"", "", "GNOMEish:XMATE::", {}}));

TEST(Refresh, WithoutAReachableDesktopIsFalseAndSilent) {
    TempHome home;
    const std::string bitmap = home.file("a.bmp");
    test::SaveBitmap(QImage(4, 4, QImage::Format_RGB32), bitmap);
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));

    ScopedEnvironment environment;
    environment.Set("DISPLAY", "");
    environment.Set("WAYLAND_DISPLAY", "");
    environment.Set("XDG_CURRENT_DESKTOP", "");
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());

    // An X display that nobody serves.
    int unused = 4000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) {
        ++unused;
    }
    environment.Set("DISPLAY", ":" + std::to_string(unused));
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
}

TEST(Refresh, WithNothingStoredOrAVanishedFileIsFalse) {
    TempHome home;
    ScopedEnvironment environment;
    environment.Set("XDG_CURRENT_DESKTOP", "GNOME");
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());

    const std::string bitmap = home.file("a.bmp");
    test::SaveBitmap(QImage(4, 4, QImage::Format_RGB32), bitmap);
    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
    std::filesystem::remove(bitmap);
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

TEST(ChangingPath, IsANewLinkEachChangeAndFollowsEarlierRuns) {
    TempHome home;
    const std::string folder = home.file("data");
    const std::string bitmap = folder + "/drivane.bmp";
    WriteBytes(bitmap, "first");
    // Left by an earlier run, which may have handed it to the desktop: the next name must differ.
    WriteBytes(folder + "/drivane-41.bmp", "old");
    WriteBytes(folder + "/drivane-x.bmp", "not one of ours");

    WallpaperRequest first(bitmap, WallpaperPlacement::Centre, folder);
    const std::string link = first.ChangingPath();
    EXPECT_EQ(link, folder + "/drivane-42.bmp");
    EXPECT_EQ(first.ChangingPath(), link) << "one link per change, shared by its backends";
    EXPECT_EQ(InodeOf(link), InodeOf(bitmap));
    EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-42.bmp", "drivane-x.bmp", "drivane.bmp"}));

    // The converter deletes and rewrites the bitmap: the shown link keeps the old picture until the next
    // change replaces it.
    std::filesystem::remove(bitmap);
    WriteBytes(bitmap, "second");
    EXPECT_EQ(ReadBytes(link), "first");
    WallpaperRequest second(bitmap, WallpaperPlacement::Tile, folder);
    EXPECT_EQ(second.ChangingPath(), folder + "/drivane-43.bmp");
    EXPECT_EQ(ReadBytes(second.ChangingPath()), "second");
    EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-43.bmp", "drivane-x.bmp", "drivane.bmp"}));
}

TEST(ChangingPath, RelativeBitmapBecomesAbsolute) {
    TempHome home;
    const std::string folder = home.file("data");
    WriteBytes(home.file("pics/a.bmp"), "picture");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(home.file("pics"));
    WallpaperRequest request("a.bmp", WallpaperPlacement::Centre, folder);
    const std::string link = request.ChangingPath();
    std::filesystem::current_path(before);

    EXPECT_EQ(link, folder + "/drivane-1.bmp");
    EXPECT_EQ(ReadBytes(link), "picture");
}

}  // namespace
}  // namespace drivane
