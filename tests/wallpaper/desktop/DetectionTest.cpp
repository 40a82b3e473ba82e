#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "support/TempHome.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {
namespace {

using test::InodeOf;
using test::ReadBytes;
using test::ScopedEnvironment;
using test::TempHome;
using test::WriteBytes;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

struct SessionCase {
    SessionEnvironment session;
    std::vector<std::string> backends;
};

std::ostream& operator<<(std::ostream& out, const SessionCase& c) {
    out << "WAYLAND_DISPLAY=" << c.session.waylandDisplay << " DISPLAY=" << c.session.display
        << " XDG_CURRENT_DESKTOP=" << c.session.currentDesktop
        << " DRIVANE_DESKTOP=" << c.session.chosenBackend << " SWAYSOCK=" << c.session.swaySocket << " bus:";
    for (const std::string& name : c.session.ownedBusNames) {
        out << " " << name;
    }
    out << " desktop windows:";
    for (const DesktopWindow& window : c.session.desktopWindows) {
        out << " " << window.instance << "/" << window.className << "/" << window.program;
    }
    return out;
}

std::vector<std::string> Chosen(const SessionEnvironment& session) {
    const auto backends = MakeDesktopBackends();
    std::vector<std::string> names;
    for (const DesktopBackend* backend : ChooseDesktopBackends(backends, session).backends) {
        names.emplace_back(backend->Name());
    }
    return names;
}

class BackendChoice : public ::testing::TestWithParam<SessionCase> {};

TEST_P(BackendChoice, ChoosesTheBackendsOfTheRunningDesktop) {
    EXPECT_THAT(Chosen(GetParam().session), UnorderedElementsAreArray(GetParam().backends));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BackendChoice,
    ::testing::Values(
        SessionCase{{}, {}}, SessionCase{{.display = ":0"}, {"x11-root"}},
        // A Wayland session never uses the X root (Xwayland's root is never shown); an unknown compositor
        // gets a layer-shell client, which tells at once whether the compositor takes it.
        SessionCase{{.waylandDisplay = "wayland-0", .display = ":0"}, {"wlroots"}},
        SessionCase{{.waylandDisplay = "wayland-0", .display = ":0", .currentDesktop = "GNOME"}, {"gnome"}},
        // A desktop found by name draws over the X root, which is left alone.
        SessionCase{{.display = ":0", .currentDesktop = "GNOME"}, {"gnome"}},
        SessionCase{{.currentDesktop = "ubuntu:GNOME"}, {"gnome"}},
        SessionCase{{.currentDesktop = "Budgie:GNOME"}, {"gnome"}},
        SessionCase{{.currentDesktop = "unity"}, {"gnome"}},
        SessionCase{{.currentDesktop = "GNOME-Flashback:GNOME"}, {"gnome"}},
        SessionCase{{.display = ":1", .currentDesktop = "X-Cinnamon"}, {"cinnamon"}},
        SessionCase{{.currentDesktop = "mate"}, {"mate"}},
        SessionCase{{.display = ":0", .currentDesktop = "KDE"}, {"kde"}},
        SessionCase{{.waylandDisplay = "wayland-0", .currentDesktop = "KDE"}, {"kde"}},
        SessionCase{{.display = ":0", .currentDesktop = "XFCE"}, {"xfce"}},
        SessionCase{{.display = ":0", .currentDesktop = "LXQt"}, {"lxqt"}},
        SessionCase{{.display = ":0", .currentDesktop = "LXDE"}, {"lxde"}},
        SessionCase{{.waylandDisplay = "wayland-1", .currentDesktop = "sway"}, {"wlroots"}},
        SessionCase{{.waylandDisplay = "wayland-1", .currentDesktop = "hyprland"}, {"wlroots"}},
        SessionCase{{.waylandDisplay = "wayland-1", .currentDesktop = "labwc:wlroots"}, {"wlroots"}},
        SessionCase{{.swaySocket = "/run/user/1000/sway-ipc.sock"}, {"wlroots"}},
        SessionCase{{.hyprlandInstance = "abc_123"}, {"wlroots"}},
        // Without a name, the services running on the session bus tell.
        SessionCase{{.display = ":0", .ownedBusNames = {"org.pcmanfm.PCManFM"}}, {"lxqt"}},
        SessionCase{{.display = ":0", .ownedBusNames = {"org.kde.plasmashell"}}, {"kde"}},
        SessionCase{{.display = ":0", .ownedBusNames = {"org.xfce.Xfconf", "org.xfce.xfdesktop"}}, {"xfce"}},
        // xfconfd is started on demand by any XFCE program: alone it is no XFCE desktop.
        SessionCase{{.display = ":0", .ownedBusNames = {"org.xfce.Xfconf"}}, {"x11-root"}},
        SessionCase{{.display = ":0", .currentDesktop = "GNOME", .ownedBusNames = {"org.pcmanfm.PCManFM"}},
                    {"gnome"}},
        // Without a name, the program drawing the desktop window tells, by its process or its window class.
        SessionCase{{.display = ":0", .desktopWindows = {{"pcmanfm", "Pcmanfm", "pcmanfm"}}}, {"lxde"}},
        SessionCase{{.display = ":0", .desktopWindows = {{"pcmanfm-qt", "pcmanfm-qt", ""}}}, {"lxqt"}},
        SessionCase{{.display = ":0", .desktopWindows = {{"", "", "xfdesktop"}}}, {"xfce"}},
        SessionCase{{.display = ":0", .desktopWindows = {{"plasmashell", "plasmashell", ""}}}, {"kde"}},
        SessionCase{{.display = ":0", .desktopWindows = {{"desktop_window", "Nautilus", ""}}}, {"gnome"}},
        SessionCase{{.display = ":0", .desktopWindows = {{"desktop_window", "Caja", ""}}}, {"mate"}},
        SessionCase{{.display = ":0", .desktopWindows = {{"nemo-desktop", "Nemo-desktop", ""}}},
                    {"cinnamon"}},
        // A file manager (pcmanfm-qt) may own its bus name without drawing the desktop; the window wins.
        SessionCase{{.display = ":0",
                     .ownedBusNames = {"org.pcmanfm.PCManFM"},
                     .desktopWindows = {{"pcmanfm", "Pcmanfm", "pcmanfm"}}},
                    {"lxde"}},
        // The session's own name still comes first.
        SessionCase{{.display = ":0", .currentDesktop = "XFCE", .desktopWindows = {{"", "", "xfdesktop"}}},
                    {"xfce"}},
        // A desktop window of a program Drivane cannot reach hides the root: nothing is drawn behind it,
        // not even when the root is chosen by hand.
        SessionCase{{.display = ":0", .desktopWindows = {{"spacefm", "Spacefm", "spacefm"}}}, {}},
        SessionCase{{.display = ":0", .chosenBackend = "x11-root", .desktopWindows = {{"", "", "spacefm"}}},
                    {}},
        // Chosen by hand, whatever the session says.
        SessionCase{{.display = ":0", .currentDesktop = "GNOME", .chosenBackend = "LXDE"}, {"lxde"}},
        SessionCase{{.waylandDisplay = "wayland-0", .chosenBackend = "x11-root"}, {"x11-root"}},
        SessionCase{{.display = ":0", .chosenBackend = "nonsense"}, {}},
        // Names are compared whole, not as prefixes, and empty entries name nothing.
        SessionCase{{.currentDesktop = "GNOMEish:XMATE::"}, {}}));

TEST(DetectionText, SaysWhatWasFound) {
    const auto backends = MakeDesktopBackends();
    const auto detected = [&](const SessionEnvironment& session) {
        return ChooseDesktopBackends(backends, session).detected;
    };
    EXPECT_EQ(detected({.display = ":0", .currentDesktop = "XFCE"}), "xfce, from XDG_CURRENT_DESKTOP=XFCE");
    EXPECT_EQ(detected({.display = ":0", .ownedBusNames = {"org.pcmanfm.PCManFM"}}),
              "lxqt, from the session bus: org.pcmanfm.PCManFM");
    EXPECT_EQ(detected({.waylandDisplay = "wayland-3"}),
              "wlroots, a Wayland session, WAYLAND_DISPLAY=wayland-3");
    EXPECT_EQ(detected({.display = ":2"}), "x11-root, an X session, DISPLAY=:2");
    EXPECT_EQ(detected({.display = ":0", .desktopWindows = {{"pcmanfm", "Pcmanfm", "pcmanfm"}}}),
              "lxde, from the desktop window of pcmanfm");
    EXPECT_THAT(detected({.chosenBackend = "kwin"}),
                ::testing::StartsWith("DRIVANE_DESKTOP=kwin, which names no backend; known: gnome, "));
}

TEST(DetectionText, SaysWhichDesktopWindowHidesTheRoot) {
    const auto backends = MakeDesktopBackends();
    // One window per monitor, of one program, and one of another.
    const SessionEnvironment session{
        .display = ":0", .desktopWindows = {{"", "", "spacefm"}, {"", "", "spacefm"}, {"idesk", "", ""}}};
    const DesktopChoice choice = ChooseDesktopBackends(backends, session);
    EXPECT_EQ(choice.detected, "x11-root, an X session, DISPLAY=:0");
    EXPECT_EQ(choice.refusal,
              "the desktop windows of spacefm, idesk cover the root window, and Drivane has no way to hand "
              "spacefm, idesk a picture");
}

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

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Sets up a stored bitmap and a session with the given variables.
class FailingRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bitmap = home.file("a.bmp");
        test::SaveBitmap(QImage(4, 4, QImage::Format_RGB32), bitmap);
        ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
    }
    TempHome home;
    ScopedEnvironment environment;
    std::unique_ptr<DesktopWallpaper> wallpaper = MakeLinuxDesktopWallpaper();
};

TEST_F(FailingRefresh, IsReportedOncePerRun) {
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_EQ(wallpaper->TakeFailureReport(),
              "Cannot show the wallpaper on this desktop (no display: neither WAYLAND_DISPLAY nor DISPLAY is "
              "set): no desktop backend applies");
    EXPECT_EQ(wallpaper->TakeFailureReport(), "");
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_EQ(wallpaper->TakeFailureReport(), "") << "a timed change does not repeat it";
}

TEST_F(FailingRefresh, NamesTheDesktopAndWhyItsComponentRefused) {
    environment.Set("DISPLAY", ":0");
    environment.Set("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_EQ(
        wallpaper->TakeFailureReport(),
        "Cannot show the wallpaper on this desktop (xfce, from XDG_CURRENT_DESKTOP=XFCE): no session bus "
        "(DBUS_SESSION_BUS_ADDRESS is not set)");
}

// A desktop whose program is down (xfdesktop, pcmanfm-qt) shows the link of the last change it took when it
// comes back: a refused change must neither remove it nor leave a link of its own.
TEST_F(FailingRefresh, LeavesTheLinkTheDesktopShowsInPlace) {
    const std::string folder = std::filesystem::path(paths::ConvertedBitmapPath()).parent_path().string();
    WriteBytes(folder + "/drivane-3.bmp", "shown");
    environment.Set("DISPLAY", ":0");
    for (const char* desktop : {"XFCE", "LXQt"}) {
        environment.Set("XDG_CURRENT_DESKTOP", desktop);
        EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
        EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-3.bmp"})) << desktop;
    }
}

TEST_F(FailingRefresh, UnknownWaylandCompositorGetsTheClearMessage) {
    environment.Set("WAYLAND_DISPLAY", "drivane-no-such-compositor");
    environment.Set("DISPLAY", ":0");
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    const std::string report = wallpaper->TakeFailureReport();
    EXPECT_THAT(report,
                ::testing::StartsWith("Cannot show the wallpaper on this desktop (wlroots, a Wayland "
                                      "session, WAYLAND_DISPLAY=drivane-no-such-compositor): swaybg "));
    // Whether swaybg is installed or not, nothing is left running for it.
    std::string pid;
    EXPECT_FALSE(ReadWholeFile(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/drivane/swaybg.pid", pid))
        << pid;
}

TEST_F(FailingRefresh, DesktopChosenByHandThatDoesNotExistSaysSo) {
    environment.Set("DISPLAY", ":0");
    environment.Set("DRIVANE_DESKTOP", "enlightenment");
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_THAT(
        wallpaper->TakeFailureReport(),
        ::testing::StartsWith("Cannot show the wallpaper on this desktop (DRIVANE_DESKTOP=enlightenment, "
                              "which names no backend; known: gnome, cinnamon, mate, kde, xfce, lxqt, "
                              "lxde, wlroots, x11-root): no desktop backend applies"));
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
    // The earlier link goes only once the desktop has taken the new one.
    EXPECT_THAT(Names(folder),
                ElementsAreArray({"drivane-41.bmp", "drivane-42.bmp", "drivane-x.bmp", "drivane.bmp"}));
    first.Conclude(true);
    EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-42.bmp", "drivane-x.bmp", "drivane.bmp"}));

    // The converter deletes and rewrites the bitmap: the shown link keeps the old picture until the next
    // change replaces it.
    std::filesystem::remove(bitmap);
    WriteBytes(bitmap, "second");
    EXPECT_EQ(ReadBytes(link), "first");
    WallpaperRequest second(bitmap, WallpaperPlacement::Tile, folder);
    EXPECT_EQ(second.ChangingPath(), folder + "/drivane-43.bmp");
    EXPECT_EQ(ReadBytes(second.ChangingPath()), "second");
    second.Conclude(true);
    EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-43.bmp", "drivane-x.bmp", "drivane.bmp"}));
}

TEST(ChangingPath, ARefusedChangeKeepsThePictureTheDesktopShows) {
    TempHome home;
    const std::string folder = home.file("data");
    const std::string bitmap = folder + "/drivane.bmp";
    WriteBytes(folder + "/drivane-7.bmp", "shown");
    WriteBytes(bitmap, "new");

    // Handed out, then refused (the desktop is down): its own link goes, the shown one stays.
    WallpaperRequest refused(bitmap, WallpaperPlacement::Centre, folder);
    EXPECT_EQ(refused.ChangingPath(), folder + "/drivane-8.bmp");
    refused.Conclude(false);
    EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-7.bmp", "drivane.bmp"}));
    EXPECT_EQ(ReadBytes(folder + "/drivane-7.bmp"), "shown");

    // Taken by a desktop that is handed the bitmap itself (the X root): no link was handed, and the
    // earlier one may still be named by a desktop that is down now.
    WallpaperRequest drawn(bitmap, WallpaperPlacement::Centre, folder);
    drawn.Conclude(true);
    EXPECT_THAT(Names(folder), ElementsAreArray({"drivane-7.bmp", "drivane.bmp"}));
}

TEST(ChangingPath, EachMonitorsPictureIsLinkedUnderTheChangesNumber) {
    TempHome home;
    const std::string folder = home.file("data");
    const std::string bitmap = folder + "/drivane.bmp";
    const std::string side = folder + "/monitor-DP-2.bmp";
    WriteBytes(bitmap, "primary");
    WriteBytes(side, "side");
    WriteBytes(folder + "/drivane-4.bmp", "shown");
    WriteBytes(folder + "/drivane-4-1.bmp", "shown beside");

    WallpaperRequest request(bitmap, WallpaperPlacement::Stretch, folder);
    request.SetMonitors({{"DP-1", QRect(0, 0, 10, 10), bitmap}, {"DP-2", QRect(10, 0, 10, 10), side}});
    // Asked for in either order, the primary's is the change's own link.
    EXPECT_EQ(request.MonitorChangingPath(1), folder + "/drivane-5.bmp");
    EXPECT_EQ(request.MonitorChangingPath(0), folder + "/drivane-5-1.bmp");
    EXPECT_EQ(request.ChangingPath(), request.MonitorChangingPath(0));
    EXPECT_EQ(ReadBytes(request.MonitorChangingPath(1)), "side");
    EXPECT_EQ(ReadBytes(request.MonitorChangingPath(0)), "primary");
    request.Conclude(true);
    EXPECT_THAT(Names(folder),
                ElementsAreArray({"drivane-5-1.bmp", "drivane-5.bmp", "drivane.bmp", "monitor-DP-2.bmp"}));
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
