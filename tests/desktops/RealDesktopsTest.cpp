// Each desktop backend against the desktop's real component, started headless in a throwaway session:
// the screen must show the picture in each placement, and the desktop must have stored it. A desktop whose
// component is not installed is skipped (scripts/ensure-deps.sh desktops installs them).
#include "wallpaper/desktop/SessionBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "HeadlessDesktop.h"
#include "platform/AtomicFile.h"
#include "wallpaper/desktop/ChildProcess.h"
#include "wallpaper/desktop/DesktopCommands.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

// Xlib last: it defines macros (None, Bool, Status) that clash with Qt's and GIO's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace drivane {
namespace {

using test::HeadlessDesktop;
using test::Layout;
using ::testing::HasSubstr;

constexpr QSize kScreen(640, 480);
constexpr auto kShown = std::chrono::seconds(10);

// A 200 x 150 picture of four coloured quadrants: every placement lays them out differently.
QImage Quadrants(QRgb a, QRgb b, QRgb c, QRgb d) {
    QImage picture(200, 150, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 100, 75, QColor(a));
    painter.fillRect(100, 0, 100, 75, QColor(b));
    painter.fillRect(0, 75, 100, 75, QColor(c));
    painter.fillRect(100, 75, 100, 75, QColor(d));
    return picture;
}

std::string PlacementName(const ::testing::TestParamInfo<WallpaperPlacement>& info) {
    switch (info.param) {
        case WallpaperPlacement::Tile:
            return "Tile";
        case WallpaperPlacement::Stretch:
            return "Stretch";
        case WallpaperPlacement::Centre:
            break;
    }
    return "Centre";
}

std::string ReadText(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

// The session, Drivane's desktop setter, and the change-and-look steps every desktop shares.
class RealDesktop : public ::testing::TestWithParam<WallpaperPlacement> {
protected:
    // Drivane's data folder, where the desktops are handed the picture, gets a name with a space, a "#"
    // and a non-ASCII letter: each must reach the desktop as part of the path.
    void UseAwkwardDataFolder() {
        session_->SetVariable("XDG_DATA_HOME", session_->Home() + "/data #1 \xc3\xa9");
    }

    // Stores `picture` as Drivane's bitmap with the test's placement and refreshes the desktop.
    void Change(const QImage& picture, const std::string& name) {
        const std::string path = session_->Home() + "/pics/" + name;
        std::filesystem::create_directories(session_->Home() + "/pics");
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
        ASSERT_TRUE(wallpaper_->SetWallpaperFile(path));
        wallpaper_->SetWallpaperTile(GetParam() == WallpaperPlacement::Tile);
        wallpaper_->SetWallpaperStretch(GetParam() == WallpaperPlacement::Stretch);
        EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
        EXPECT_EQ(wallpaper_->TakeFailureReport(), "");
    }

    // Waits until the screen shows `picture` in the test's placement; the last score otherwise.
    double ScoreWhenShown(const QImage& picture, const std::function<QImage()>& screenshot,
                          Layout tile = Layout::TileFromTopLeft) {
        const Layout layout = GetParam() == WallpaperPlacement::Tile      ? tile
                              : GetParam() == WallpaperPlacement::Stretch ? Layout::Stretch
                                                                          : Layout::Centre;
        double score = 0;
        test::WaitFor(
            [&] {
                const QImage shot = screenshot();
                const QRgb surround = shot.isNull() ? 0 : shot.pixel(0, 0);
                score = test::LayoutScore(shot, test::Expected(picture, kScreen, layout, surround));
                return score >= 0.9;
            },
            kShown);
        return score;
    }

    // The picture Drivane handed the desktop: its fresh link in the data folder.
    std::string HandedPath() const {
        for (const auto& entry :
             std::filesystem::directory_iterator(session_->Home() + "/data #1 \xc3\xa9/drivane")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("drivane-")) {
                return entry.path().string();
            }
        }
        return {};
    }

    std::unique_ptr<HeadlessDesktop> session_ = std::make_unique<HeadlessDesktop>();
    std::unique_ptr<DesktopWallpaper> wallpaper_ = MakeLinuxDesktopWallpaper();
    const QImage first_ = Quadrants(0xff0000, 0x00c000, 0x0000ff, 0xffff00);
    const QImage second_ = Quadrants(0x00ffff, 0xff00ff, 0x808080, 0xffffff);
};

// --- XFCE: xfconfd + xfdesktop ---------------------------------------------------------------------------

class Xfce : public RealDesktop {};

// xfdesktop keeps its window unmapped until the root says which workspace is current (a window manager's
// job, and there is none here).
void SetOneWorkspace(const std::string& display) {
    ::Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    const long one = 1;
    const long zero = 0;
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_NUMBER_OF_DESKTOPS", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&one), 1);
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&zero), 1);
    XCloseDisplay(x);
}

VariantPtr XfconfValue(const SessionBus& bus, const std::string& property) {
    BusReply reply =
        bus.Call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
                 g_variant_new("(ss)", "xfce4-desktop", property.c_str()), G_VARIANT_TYPE("(v)"), 5000);
    if (!reply) {
        return nullptr;
    }
    return VariantPtr(g_variant_get_child_value(g_variant_get_child_value(reply.value.get(), 0), 0));
}

TEST_P(Xfce, ShowsAndStoresThePicture) {
    if (!test::Installed("xfdesktop") ||
        !std::filesystem::exists("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd")) {
        GTEST_SKIP() << "xfdesktop or xfconfd is not installed (scripts/ensure-deps.sh desktops)";
    }
    UseAwkwardDataFolder();
    ASSERT_TRUE(session_->StartX(kScreen.width(), kScreen.height()) && session_->StartBus())
        << session_->Failure();
    SetOneWorkspace(session_->Display());
    std::string error;
    std::optional<SessionBus> bus = SessionBus::Connect(error);
    ASSERT_TRUE(bus) << error;
    // No desktop icons over the picture.
    ASSERT_TRUE(
        bus->Call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty",
                  g_variant_new("(ssv)", "xfce4-desktop", "/desktop-icons/style", g_variant_new_int32(0)),
                  nullptr, 5000));
    ASSERT_TRUE(session_->Start({"xfdesktop", "--disable-wm-check"}));
    // xfdesktop writes the keys of its monitors at start.
    ASSERT_TRUE(test::WaitFor(
        [&] {
            return XfconfValue(*bus, "/backdrop/screen0/monitorscreen/workspace0/last-image") &&
                   bus->HasOwner("org.xfce.xfdesktop");
        },
        kShown));
    session_->SetVariable("XDG_CURRENT_DESKTOP", "XFCE");

    const auto screenshot = [&] { return session_->XScreenshot(); };
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_, screenshot), 0.9);
    const VariantPtr image = XfconfValue(*bus, "/backdrop/screen0/monitorscreen/workspace0/last-image");
    ASSERT_TRUE(image);
    EXPECT_EQ(g_variant_get_string(image.get(), nullptr), HandedPath());
    const VariantPtr style = XfconfValue(*bus, "/backdrop/screen0/monitorscreen/workspace0/image-style");
    ASSERT_TRUE(style);
    EXPECT_EQ(g_variant_get_int32(style.get()), XfceImageStyle(GetParam()));

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_, screenshot), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Xfce,
                         ::testing::Values(WallpaperPlacement::Tile, WallpaperPlacement::Stretch,
                                           WallpaperPlacement::Centre),
                         PlacementName);

// --- LXQt: pcmanfm-qt --desktop ---------------------------------------------------------------------------

class Lxqt : public RealDesktop {};

TEST_P(Lxqt, ShowsAndStoresThePicture) {
    if (!test::Installed("pcmanfm-qt")) {
        GTEST_SKIP() << "pcmanfm-qt is not installed (scripts/ensure-deps.sh desktops)";
    }
    UseAwkwardDataFolder();
    ASSERT_TRUE(session_->StartX(kScreen.width(), kScreen.height()) && session_->StartBus())
        << session_->Failure();
    session_->SetVariable("QT_QPA_PLATFORM", "xcb");  // this test program itself runs offscreen
    ASSERT_TRUE(session_->Start({"pcmanfm-qt", "--desktop"}));
    std::string error;
    std::optional<SessionBus> bus = SessionBus::Connect(error);
    ASSERT_TRUE(bus) << error;
    ASSERT_TRUE(test::WaitFor([&] { return bus->HasOwner("org.pcmanfm.PCManFM"); }, kShown));
    session_->SetVariable("XDG_CURRENT_DESKTOP", "LXQt");

    const auto screenshot = [&] { return session_->XScreenshot(); };
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_, screenshot), 0.9);
    // It saves the picture (not the placement: pcmanfm-qt 1.2 keeps that for the running desktop only).
    const QSettings stored(
        QString::fromStdString(session_->Home() + "/.config/pcmanfm-qt/default/settings.conf"),
        QSettings::IniFormat);
    EXPECT_EQ(stored.value("Desktop/Wallpaper").toString().toStdString(), HandedPath());

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_, screenshot), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Lxqt,
                         ::testing::Values(WallpaperPlacement::Tile, WallpaperPlacement::Stretch,
                                           WallpaperPlacement::Centre),
                         PlacementName);

// --- LXDE: pcmanfm --desktop ------------------------------------------------------------------------------

class Lxde : public RealDesktop {};

TEST_P(Lxde, ShowsAndStoresThePicture) {
    if (!test::Installed("pcmanfm")) {
        GTEST_SKIP() << "pcmanfm is not installed (scripts/ensure-deps.sh desktops)";
    }
    UseAwkwardDataFolder();
    ASSERT_TRUE(session_->StartX(kScreen.width(), kScreen.height()) && session_->StartBus())
        << session_->Failure();
    ASSERT_TRUE(session_->Start({"pcmanfm", "--desktop"}));
    const std::string socket = session_->Runtime() + "/pcmanfm-socket--" + session_->Display().substr(1);
    ASSERT_TRUE(test::WaitFor([&] { return std::filesystem::exists(socket); }, kShown));
    session_->SetVariable("XDG_CURRENT_DESKTOP", "LXDE");

    const auto screenshot = [&] { return session_->XScreenshot(); };
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_, screenshot), 0.9);
    const std::string stored = ReadText(session_->Home() + "/.config/pcmanfm/default/desktop-items-0.conf");
    EXPECT_THAT(stored, HasSubstr("wallpaper=" + HandedPath() + "\n"));
    EXPECT_THAT(stored, HasSubstr("wallpaper_mode=" + std::string(PcmanfmMode(GetParam())) + "\n"));

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_, screenshot), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Lxde,
                         ::testing::Values(WallpaperPlacement::Tile, WallpaperPlacement::Stretch,
                                           WallpaperPlacement::Centre),
                         PlacementName);

// --- sway (wlroots), headless, with swaybg and grim -------------------------------------------------------

// sway refuses to run as root; the tests then run it as "nobody".
constexpr uid_t kNobody = 65534;

class Sway : public RealDesktop {
protected:
    // Starts headless sway; its Wayland socket is then WAYLAND_DISPLAY.
    bool StartSway() {
        if (::getuid() == 0) {
            session_.reset();  // the old session restores the environment before the new one changes it
            session_ = std::make_unique<HeadlessDesktop>(kNobody);
        }
        UseAwkwardDataFolder();
        const std::string config = session_->Home() + "/sway.conf";
        // No "output * bg": a wallpaper the compositor starts itself would stay on top of Drivane's.
        if (!WriteFileAtomically(config, "output HEADLESS-1 resolution 640x480\n")) {
            return false;
        }
        session_->SetVariable("WLR_BACKENDS", "headless");
        session_->SetVariable("WLR_RENDERER", "pixman");
        session_->SetVariable("WLR_LIBINPUT_NO_DEVICES", "1");
        std::vector<std::string> argv = {"sway", "-c", config};
        if (::getuid() == 0) {
            argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        if (!session_->Start(argv)) {
            return false;
        }
        const std::string socket = session_->Runtime() + "/wayland-1";
        if (!test::WaitFor([&] { return std::filesystem::exists(socket); }, kShown)) {
            return false;
        }
        session_->SetVariable("WAYLAND_DISPLAY", "wayland-1");
        return true;
    }

    QImage Screenshot() {
        const std::string shot = session_->Home() + "/shot.png";
        std::filesystem::remove(shot);
        if (!RunProcess({"grim", shot}, std::chrono::seconds(5)).finished) {
            return {};
        }
        return QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
    }

    std::string RunningSwaybg() {
        const std::string pid = ReadText(session_->Runtime() + "/drivane/swaybg.pid");
        std::string arguments = ReadText("/proc/" + pid.substr(0, pid.find('\n')) + "/cmdline");
        std::replace(arguments.begin(), arguments.end(), '\0', ' ');
        return arguments;
    }
};

bool SwayInstalled() {
    return test::Installed("sway") && test::Installed("swaybg") && test::Installed("grim") &&
           (::getuid() != 0 || test::Installed("setpriv"));
}

TEST_P(Sway, ShowsThePictureWithSwaybgAndReplacesIt) {
    if (!SwayInstalled()) {
        GTEST_SKIP() << "sway, swaybg or grim is not installed (scripts/ensure-deps.sh desktops)";
    }
    ASSERT_TRUE(StartSway()) << session_->Failure();
    session_->SetVariable("XDG_CURRENT_DESKTOP", "sway");

    const auto screenshot = [&] { return Screenshot(); };
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_, screenshot), 0.9);
    EXPECT_THAT(RunningSwaybg(), HasSubstr(" -i " + HandedPath() + " -m " + PcmanfmMode(GetParam())));

    // The new swaybg replaces the old one: only one keeps running.
    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_, screenshot), 0.9);
    EXPECT_THAT(RunningSwaybg(), HasSubstr(" -i " + HandedPath()));
}

INSTANTIATE_TEST_SUITE_P(Placements, Sway,
                         ::testing::Values(WallpaperPlacement::Tile, WallpaperPlacement::Stretch,
                                           WallpaperPlacement::Centre),
                         PlacementName);

TEST(SwayWithItsOwnWallpaper, SaysThatTheEarlierClientStaysOnTop) {
    if (!SwayInstalled()) {
        GTEST_SKIP() << "sway, swaybg or grim is not installed (scripts/ensure-deps.sh desktops)";
    }
    struct Probe : Sway {
        void TestBody() override {}
        using Sway::session_;
        using Sway::StartSway;
        using Sway::wallpaper_;
    };
    Probe sway;
    ASSERT_TRUE(sway.StartSway()) << sway.session_->Failure();
    ASSERT_TRUE(sway.session_->Start({"swaybg", "-o", "*", "-c", "#336699"}));
    sway.session_->SetVariable("XDG_CURRENT_DESKTOP", "sway");
    const std::string path = sway.session_->Home() + "/a.bmp";
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(path), "BMP"));
    ASSERT_TRUE(sway.wallpaper_->SetWallpaperFile(path));
    EXPECT_FALSE(sway.wallpaper_->RefreshDesktopWallpaper());
    EXPECT_THAT(
        sway.wallpaper_->TakeFailureReport(),
        ::testing::MatchesRegex("Cannot show the wallpaper on this desktop \\(wlroots, from "
                                "XDG_CURRENT_DESKTOP=sway\\): another wallpaper client, swaybg \\(pid "
                                "[0-9]+\\), started earlier, stays on top.*"));
}

}  // namespace
}  // namespace drivane
