// Each desktop backend against the desktop's real component, started headless in a throwaway session:
// the screen must show the picture in each placement, and the desktop must have stored it. A desktop whose
// component is not installed is skipped (scripts/ensure-deps.sh desktops installs them).
#include "Desktops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>

#include "platform/AtomicFile.h"
#include "wallpaper/desktop/ChildProcess.h"
#include "wallpaper/desktop/DesktopCommands.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {
namespace {

using test::Desktop;
using test::HeadlessDesktop;
using test::kScreen;
using test::Layout;
using ::testing::HasSubstr;

constexpr auto kShown = std::chrono::seconds(10);

std::string PlacementName(const ::testing::TestParamInfo<WallpaperPlacement>& info) {
    return test::PlacementName(info.param);
}

std::string ReadText(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

// A desktop's settings file once it holds `expected`, or as it stands after the wait: the desktops save their
// settings a while after they show the picture, later on a loaded machine.
std::string SavedText(const std::string& path, const std::string& expected) {
    std::string text;
    test::Eventually(
        [&] {
            text = ReadText(path);
            return text.find(expected) != std::string::npos;
        },
        kShown);
    return text;
}

// The desktop started in its session, Drivane's desktop setter, and the change-and-look steps every desktop
// shares.
class RealDesktop : public ::testing::TestWithParam<WallpaperPlacement> {
protected:
    explicit RealDesktop(Desktop desktop) : desktop_(desktop) {}

    void SetUp() override {
        if (const std::string missing = test::MissingComponents(desktop_); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        if (windowManager_ && !test::Installed("openbox")) {
            GTEST_SKIP() << "openbox is not installed (scripts/ensure-deps.sh test)";
        }
        session_ = test::NewSession(desktop_);
        if (windowManager_) {
            session_->UseWindowManager();
        }
        if (!runtimeFolder_) {
            session_->SetVariable("XDG_RUNTIME_DIR", "");
        }
        // Drivane's data folder, where the desktops are handed the picture, gets a name with a space, a "#"
        // and a non-ASCII letter: each must reach the desktop as part of the path.
        session_->SetVariable("XDG_DATA_HOME", session_->Home() + "/data #1 \xc3\xa9");
        ASSERT_TRUE(test::StartDesktop(desktop_, *session_, GetParam())) << session_->Failure();
        if (!named_) {
            session_->SetVariable("XDG_CURRENT_DESKTOP", "");
        }
        wallpaper_ = MakeLinuxDesktopWallpaper();
    }

    // Stores `picture` as Drivane's bitmap with the test's placement.
    void Store(const QImage& picture, const std::string& name) {
        const std::string path = session_->Home() + "/pics/" + name;
        std::filesystem::create_directories(session_->Home() + "/pics");
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
        ASSERT_TRUE(wallpaper_->SetWallpaperFile(path));
        const WallpaperPlacement placement = GetParam();
        wallpaper_->SetWallpaperTile(placement == WallpaperPlacement::Tile);
        const bool stretch = placement == WallpaperPlacement::Stretch ||
                             placement == WallpaperPlacement::Fill || placement == WallpaperPlacement::Fit;
        wallpaper_->SetWallpaperStretch(stretch, placement == WallpaperPlacement::Fill ? StretchMode::Fill
                                                 : placement == WallpaperPlacement::Fit
                                                     ? StretchMode::Fit
                                                     : StretchMode::Exactly);
    }

    // Stores `picture` and refreshes the desktop, which must take it.
    void Change(const QImage& picture, const std::string& name) {
        Store(picture, name);
        EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
        EXPECT_EQ(wallpaper_->TakeFailureReport(), "");
    }

    // Waits until the screen shows `picture` in the test's placement; the last score otherwise.
    double ScoreWhenShown(const QImage& picture) {
        const Layout layout = test::ExpectedLayout(desktop_, GetParam());
        double score = 0;
        test::Eventually(
            [&] {
                const QImage shot = session_->Screenshot();
                const QRgb surround = shot.isNull() ? 0 : shot.pixel(0, 0);
                score = test::LayoutScore(shot, test::Expected(picture, kScreen, layout, surround));
                return score >= 0.9;
            },
            kShown);
        return score;
    }

    // The pictures Drivane handed the desktop: the fresh links in the data folder.
    std::vector<std::string> HandedPaths() const {
        std::vector<std::string> paths;
        for (const auto& entry :
             std::filesystem::directory_iterator(session_->Home() + "/data #1 \xc3\xa9/drivane")) {
            if (entry.path().filename().string().starts_with("drivane-")) {
                paths.push_back(entry.path().string());
            }
        }
        return paths;
    }
    // The one picture handed out last, as earlier ones are removed once the desktop took it.
    std::string HandedPath() const {
        const std::vector<std::string> paths = HandedPaths();
        EXPECT_EQ(paths.size(), 1u);
        return paths.empty() ? std::string() : paths.front();
    }

    std::optional<SessionBus> Bus() const {
        std::string error;
        std::optional<SessionBus> bus = SessionBus::Connect(error);
        EXPECT_TRUE(bus) << error;
        return bus;
    }

    const Desktop desktop_;
    bool named_ = true;           // XDG_CURRENT_DESKTOP names the desktop
    bool windowManager_ = false;  // openbox runs
    bool runtimeFolder_ = true;   // XDG_RUNTIME_DIR is set
    std::unique_ptr<HeadlessDesktop> session_;
    std::unique_ptr<DesktopWallpaper> wallpaper_;
    // Fill and fit are told apart from a stretch only by a picture whose shape differs from the screen's.
    bool Proportional() const {
        return GetParam() == WallpaperPlacement::Fill || GetParam() == WallpaperPlacement::Fit;
    }
    const QImage first_ =
        Proportional() ? test::BandedQuadrants(0xff00ff, 0x00ffff, 0xff0000, 0x00c000, 0x0000ff, 0xffff00)
                       : test::Quadrants(0xff0000, 0x00c000, 0x0000ff, 0xffff00);
    const QImage second_ =
        Proportional() ? test::BandedQuadrants(0x000080, 0x800000, 0x00ffff, 0xff00ff, 0x808080, 0xffffff)
                       : test::Quadrants(0x00ffff, 0xff00ff, 0x808080, 0xffffff);
};

const auto kPlacements =
    ::testing::Values(WallpaperPlacement::Tile, WallpaperPlacement::Stretch, WallpaperPlacement::Centre,
                      WallpaperPlacement::Fill, WallpaperPlacement::Fit);

// --- XFCE: xfconfd + xfdesktop ---------------------------------------------------------------------------

class Xfce : public RealDesktop {
protected:
    Xfce() : RealDesktop(Desktop::Xfce) {}
};

TEST_P(Xfce, ShowsAndStoresThePicture) {
    const std::optional<SessionBus> bus = Bus();
    ASSERT_TRUE(bus);
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_), 0.9);
    const VariantPtr image = test::XfconfValue(*bus, "/backdrop/screen0/monitorscreen/workspace0/last-image");
    ASSERT_TRUE(image);
    EXPECT_EQ(g_variant_get_string(image.get(), nullptr), HandedPath());
    const VariantPtr style =
        test::XfconfValue(*bus, "/backdrop/screen0/monitorscreen/workspace0/image-style");
    ASSERT_TRUE(style);
    EXPECT_EQ(g_variant_get_int32(style.get()), XfceImageStyle(GetParam()));

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Xfce, kPlacements, PlacementName);

// xfdesktop down: a change is refused and said, and the picture xfdesktop was showing stays for it, so it
// shows that again when it comes back.
using XfceDown = Xfce;

TEST_P(XfceDown, KeepsThePictureXfdesktopShowsForItsReturn) {
    const std::optional<SessionBus> bus = Bus();
    ASSERT_TRUE(bus);
    Change(first_, "my wall.bmp");
    ASSERT_GE(ScoreWhenShown(first_), 0.9);
    const std::string shown = HandedPath();

    ASSERT_TRUE(session_->Stop("xfdesktop"));
    ASSERT_TRUE(test::Eventually([&] { return !bus->HasOwner("org.xfce.xfdesktop"); }));
    Store(second_, "other.bmp");
    EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
    EXPECT_THAT(wallpaper_->TakeFailureReport(), HasSubstr("): xfdesktop is not running"));
    EXPECT_EQ(HandedPaths(), std::vector<std::string>{shown});
    const VariantPtr image = test::XfconfValue(*bus, "/backdrop/screen0/monitorscreen/workspace0/last-image");
    ASSERT_TRUE(image);
    EXPECT_EQ(g_variant_get_string(image.get(), nullptr), shown);

    ASSERT_TRUE(session_->Start({"xfdesktop", "--disable-wm-check"}));
    EXPECT_GE(ScoreWhenShown(first_), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Stretch, XfceDown, ::testing::Values(WallpaperPlacement::Stretch), PlacementName);

// The settings a change leaves to xfdesktop, with xfconfd alone: the test owns xfdesktop's bus name, so no
// xfdesktop loads pictures while the keys change (the real one shows the change in the cases above, always in
// the placement it already had). A change in another placement writes that placement's style with the
// picture.
TEST(XfceKeys, AChangeInAnotherPlacementWritesItsStyleWithThePicture) {
    if (const std::string missing = test::MissingComponents(Desktop::Xfce); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::unique_ptr<HeadlessDesktop> session = test::NewSession(Desktop::Xfce);
    ASSERT_TRUE(session->StartBus()) << session->Failure();
    session->SetVariable("XDG_CURRENT_DESKTOP", "XFCE");
    std::string error;
    const std::optional<SessionBus> bus = SessionBus::Connect(error);
    ASSERT_TRUE(bus) << error;
    ASSERT_TRUE(bus->Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "RequestName", g_variant_new("(su)", "org.xfce.xfdesktop", 0u), nullptr, 5000));
    const std::string folder = "/backdrop/screen0/monitorscreen/workspace0/";
    ASSERT_TRUE(test::SetXfconf(*bus, folder + "last-image", g_variant_new_string("/nowhere.png")));
    ASSERT_TRUE(test::SetXfconf(*bus, folder + "image-style",
                                g_variant_new_int32(XfceImageStyle(WallpaperPlacement::Tile))));

    const std::unique_ptr<DesktopWallpaper> wallpaper = MakeLinuxDesktopWallpaper();
    for (const WallpaperPlacement placement : {WallpaperPlacement::Centre, WallpaperPlacement::Centre,
                                               WallpaperPlacement::Fit, WallpaperPlacement::Tile}) {
        SCOPED_TRACE(test::PlacementName(placement));
        const std::string path = session->Home() + "/my wall.bmp";
        ASSERT_TRUE(test::Quadrants(0xff0000, 0x00c000, 0x0000ff, 0xffff00)
                        .save(QString::fromStdString(path), "BMP"));
        ASSERT_TRUE(wallpaper->SetWallpaperFile(path));
        wallpaper->SetWallpaperTile(placement == WallpaperPlacement::Tile);
        wallpaper->SetWallpaperStretch(placement == WallpaperPlacement::Fit, StretchMode::Fit);
        EXPECT_TRUE(wallpaper->RefreshDesktopWallpaper());
        EXPECT_EQ(wallpaper->TakeFailureReport(), "");
        const VariantPtr style = test::XfconfValue(*bus, folder + "image-style");
        ASSERT_TRUE(style);
        EXPECT_EQ(g_variant_get_int32(style.get()), XfceImageStyle(placement));
        const VariantPtr image = test::XfconfValue(*bus, folder + "last-image");
        ASSERT_TRUE(image);
        EXPECT_THAT(g_variant_get_string(image.get(), nullptr), HasSubstr("/drivane-"));
    }
}

// --- LXQt: pcmanfm-qt --desktop ---------------------------------------------------------------------------

class Lxqt : public RealDesktop {
protected:
    Lxqt() : RealDesktop(Desktop::Lxqt) {}
};

TEST_P(Lxqt, ShowsAndStoresThePicture) {
    std::string version;
    RunProcess({"pcmanfm-qt", "--version"}, std::chrono::seconds(5), version);
    if (GetParam() == WallpaperPlacement::Fill && !PcmanfmQtTakesZoom(version)) {
        // This pcmanfm-qt would drop the mode and show no picture: the change is refused and said.
        Store(first_, "my wall.bmp");
        EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
        EXPECT_THAT(wallpaper_->TakeFailureReport(),
                    HasSubstr("): pcmanfm-qt: " + version.substr(version.rfind("pcmanfm-qt "), 16) +
                              " cannot fill the screen"));
        EXPECT_FALSE(std::filesystem::exists(session_->Home() + "/data #1 \xc3\xa9/drivane"))
            << "a picture was handed out";
        return;
    }
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_), 0.9);
    // It saves the picture (not the placement: pcmanfm-qt 1.2 keeps that for the running desktop only).
    std::string saved;
    test::Eventually(
        [&] {
            const QSettings stored(
                QString::fromStdString(session_->Home() + "/.config/pcmanfm-qt/default/settings.conf"),
                QSettings::IniFormat);
            saved = stored.value("Desktop/Wallpaper").toString().toStdString();
            return saved == HandedPath();
        },
        kShown);
    EXPECT_EQ(saved, HandedPath());

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Lxqt, kPlacements, PlacementName);

// Two monitors' own pictures reach pcmanfm-qt as one picture the size of the screen, stretched across it:
// each half of the screen shows its own, centred there over black.
class LxqtSpanned : public Lxqt {};

TEST_P(LxqtSpanned, ShowsTwoMonitorsPicturesAcrossTheScreen) {
    std::vector<MonitorWallpaper> monitors;
    const std::tuple<const char*, QRect, Qt::GlobalColor> halves[] = {
        {"LEFT", QRect(0, 0, 320, 480), Qt::red}, {"RIGHT", QRect(320, 0, 320, 480), Qt::blue}};
    for (const auto& [name, area, colour] : halves) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        Store(picture, std::string(name) + ".bmp");
        monitors.push_back({name, area, session_->Home() + "/pics/" + name + ".bmp"});
    }
    ASSERT_TRUE(wallpaper_->SetWallpaperFile(monitors[0].bitmap));
    wallpaper_->SetMonitorWallpapers(monitors);
    ASSERT_TRUE(wallpaper_->RefreshDesktopWallpaper()) << wallpaper_->TakeFailureReport();

    QImage shot;
    const auto shows = [&](QPoint at, QRgb colour) { return (shot.pixel(at) & 0xffffff) == colour; };
    test::Eventually(
        [&] {
            shot = session_->Screenshot();
            return !shot.isNull() && shows({160, 240}, 0xff0000u) && shows({480, 240}, 0x0000ffu);
        },
        kShown);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shows({160, 240}, 0xff0000u)) << QColor(shot.pixel(160, 240)).name().toStdString();
    EXPECT_TRUE(shows({480, 240}, 0x0000ffu)) << QColor(shot.pixel(480, 240)).name().toStdString();
    EXPECT_TRUE(shows({160, 300}, 0u) && shows({480, 300}, 0u)) << "not centred on each monitor";
}

INSTANTIATE_TEST_SUITE_P(Centre, LxqtSpanned, ::testing::Values(WallpaperPlacement::Centre), PlacementName);

// pcmanfm-qt down: a change is refused and said, and the picture its settings name stays.
using LxqtDown = Lxqt;

TEST_P(LxqtDown, KeepsThePictureItsSettingsName) {
    Change(first_, "my wall.bmp");
    ASSERT_GE(ScoreWhenShown(first_), 0.9);
    const std::string shown = HandedPath();

    ASSERT_TRUE(session_->Stop("pcmanfm-qt"));
    Store(second_, "other.bmp");
    EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
    EXPECT_THAT(wallpaper_->TakeFailureReport(), HasSubstr("): pcmanfm-qt is not running"));
    EXPECT_EQ(HandedPaths(), std::vector<std::string>{shown});
    const QSettings stored(
        QString::fromStdString(session_->Home() + "/.config/pcmanfm-qt/default/settings.conf"),
        QSettings::IniFormat);
    EXPECT_EQ(stored.value("Desktop/Wallpaper").toString().toStdString(), shown);
}

INSTANTIATE_TEST_SUITE_P(Stretch, LxqtDown, ::testing::Values(WallpaperPlacement::Stretch), PlacementName);

// --- LXDE: pcmanfm --desktop ------------------------------------------------------------------------------

class Lxde : public RealDesktop {
protected:
    Lxde() : RealDesktop(Desktop::Lxde) {}
};

TEST_P(Lxde, ShowsAndStoresThePicture) {
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_), 0.9);
    const std::string wallpaperLine = "wallpaper=" + HandedPath() + "\n";
    const std::string stored =
        SavedText(session_->Home() + "/.config/pcmanfm/default/desktop-items-0.conf", wallpaperLine);
    EXPECT_THAT(stored, HasSubstr(wallpaperLine));
    EXPECT_THAT(stored, HasSubstr("wallpaper_mode=" + std::string(PcmanfmMode(GetParam())) + "\n"));

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Lxde, kPlacements, PlacementName);

// pcmanfm --desktop in a session that names no desktop (no XDG_CURRENT_DESKTOP), as LXDE-style sessions
// under openbox often run it, and with no window manager at all: its desktop window covers the root, so
// Drivane must find pcmanfm by that window and hand it the picture. Sessions that no login manager set up
// lack XDG_RUNTIME_DIR too; pcmanfm then listens in the user's cache folder.
class UnnamedLxde : public RealDesktop {
protected:
    explicit UnnamedLxde(bool openbox, bool runtimeFolder = true) : RealDesktop(Desktop::Lxde) {
        named_ = false;
        windowManager_ = openbox;
        runtimeFolder_ = runtimeFolder;
    }

    void ShowsThePictureThroughPcmanfm() {
        Change(first_, "my wall.bmp");
        EXPECT_GE(ScoreWhenShown(first_), 0.9);
        const std::string wallpaperLine = "wallpaper=" + HandedPath() + "\n";
        EXPECT_THAT(
            SavedText(session_->Home() + "/.config/pcmanfm/default/desktop-items-0.conf", wallpaperLine),
            HasSubstr(wallpaperLine));
    }
};

class UnnamedLxdeAlone : public UnnamedLxde {
protected:
    UnnamedLxdeAlone() : UnnamedLxde(false) {}
};

class UnnamedLxdeUnderOpenbox : public UnnamedLxde {
protected:
    UnnamedLxdeUnderOpenbox() : UnnamedLxde(true) {}
};

class UnnamedLxdeWithoutRuntimeFolder : public UnnamedLxde {
protected:
    UnnamedLxdeWithoutRuntimeFolder() : UnnamedLxde(true, false) {}
};

TEST_P(UnnamedLxdeAlone, IsFoundByItsDesktopWindow) {
    ShowsThePictureThroughPcmanfm();
}

TEST_P(UnnamedLxdeUnderOpenbox, IsFoundByItsDesktopWindow) {
    ShowsThePictureThroughPcmanfm();
}

INSTANTIATE_TEST_SUITE_P(Stretch, UnnamedLxdeAlone, ::testing::Values(WallpaperPlacement::Stretch),
                         PlacementName);
TEST_P(UnnamedLxdeWithoutRuntimeFolder, IsFoundByItsDesktopWindow) {
    ShowsThePictureThroughPcmanfm();
}

INSTANTIATE_TEST_SUITE_P(Stretch, UnnamedLxdeUnderOpenbox, ::testing::Values(WallpaperPlacement::Stretch),
                         PlacementName);
INSTANTIATE_TEST_SUITE_P(Stretch, UnnamedLxdeWithoutRuntimeFolder,
                         ::testing::Values(WallpaperPlacement::Stretch), PlacementName);

// --- sway (wlroots), headless, with swaybg and grim -------------------------------------------------------

class Sway : public RealDesktop {
protected:
    Sway() : RealDesktop(Desktop::Sway) {}

    std::string RunningSwaybg() {
        const std::string pid = ReadText(session_->Runtime() + "/drivane/swaybg.pid");
        std::string arguments = ReadText("/proc/" + pid.substr(0, pid.find('\n')) + "/cmdline");
        std::replace(arguments.begin(), arguments.end(), '\0', ' ');
        return arguments;
    }
};

TEST_P(Sway, ShowsThePictureWithSwaybgAndReplacesIt) {
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenShown(first_), 0.9);
    EXPECT_THAT(RunningSwaybg(), HasSubstr(" -i " + HandedPath() + " -m " + SwaybgMode(GetParam())));

    // The new swaybg replaces the old one: only one keeps running.
    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenShown(second_), 0.9);
    EXPECT_THAT(RunningSwaybg(), HasSubstr(" -i " + HandedPath()));
}

INSTANTIATE_TEST_SUITE_P(Placements, Sway, kPlacements, PlacementName);

TEST(SwayWithItsOwnWallpaper, SaysThatTheEarlierClientStaysOnTop) {
    if (const std::string missing = test::MissingComponents(Desktop::Sway); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const auto session = test::NewSession(Desktop::Sway);
    ASSERT_TRUE(test::StartDesktop(Desktop::Sway, *session)) << session->Failure();
    ASSERT_TRUE(session->Start({"swaybg", "-o", "*", "-c", "#336699"}));
    const std::string path = session->Home() + "/a.bmp";
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(path), "BMP"));
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    ASSERT_TRUE(wallpaper->SetWallpaperFile(path));
    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_THAT(
        wallpaper->TakeFailureReport(),
        ::testing::MatchesRegex("Cannot show the wallpaper on this desktop \\(wlroots, from "
                                "XDG_CURRENT_DESKTOP=sway\\): another wallpaper client, swaybg \\(pid "
                                "[0-9]+\\), started earlier, stays on top.*"));
}

// Hands each monitor its own picture, stretched, through the setter, as a change with a picture per monitor
// does; the first is the primary's.
::testing::AssertionResult ShowOnEachMonitor(const std::vector<MonitorWallpaper>& monitors) {
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    if (!wallpaper->SetWallpaperFile(monitors[0].bitmap)) {
        return ::testing::AssertionFailure() << "the setter did not take " << monitors[0].bitmap;
    }
    wallpaper->SetWallpaperStretch(true, StretchMode::Exactly);
    wallpaper->SetMonitorWallpapers(monitors);
    if (!wallpaper->RefreshDesktopWallpaper()) {
        return ::testing::AssertionFailure() << wallpaper->TakeFailureReport();
    }
    return ::testing::AssertionSuccess();
}

// Two outputs, each with its own picture: one swaybg names each output with its picture.
TEST(SwayWithTwoOutputs, EachOutputShowsItsOwnPicture) {
    if (const std::string missing = test::MissingComponents(Desktop::Sway); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const auto session = test::NewSession(Desktop::Sway);
    session->SetVariable("WLR_HEADLESS_OUTPUTS", "2");
    ASSERT_TRUE(test::StartDesktop(Desktop::Sway, *session)) << session->Failure();
    std::vector<MonitorWallpaper> monitors;
    const std::tuple<const char*, QRect, Qt::GlobalColor> outputs[] = {
        {"HEADLESS-1", QRect(0, 0, 640, 480), Qt::red}, {"HEADLESS-2", QRect(640, 0, 480, 640), Qt::blue}};
    for (const auto& [name, area, colour] : outputs) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        const std::string path = session->Home() + "/" + name + ".bmp";
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
        monitors.push_back({name, area, path});
    }
    ASSERT_TRUE(ShowOnEachMonitor(monitors));

    QImage shot;
    test::Eventually(
        [&] {
            shot = session->Screenshot();
            return shot.width() >= 1120 && (shot.pixel(320, 240) & 0xffffff) == 0xff0000u &&
                   (shot.pixel(880, 320) & 0xffffff) == 0x0000ffu;
        },
        kShown);
    ASSERT_GE(shot.width(), 1120) << "sway did not make the second output";
    EXPECT_EQ(shot.pixel(320, 240) & 0xffffff, 0xff0000u);
    EXPECT_EQ(shot.pixel(880, 320) & 0xffffff, 0x0000ffu);
}

// --- KDE Plasma 5: plasmashell ----------------------------------------------------------------------------

class Kde : public RealDesktop {
protected:
    Kde() : RealDesktop(Desktop::Kde) {}

    // Plasma cross-fades to a new picture in about a second: a shot taken as the fade ends can already
    // match, so the screen is judged again once it has settled.
    double ScoreWhenSettled(const QImage& picture) {
        if (ScoreWhenShown(picture) < 0.9) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return ScoreWhenShown(picture);
    }
};

TEST_P(Kde, ShowsAndStoresThePicture) {
    const std::optional<SessionBus> bus = Bus();
    ASSERT_TRUE(bus);
    Change(first_, "my wall.bmp");
    EXPECT_GE(ScoreWhenSettled(first_), 0.9);
    // Every desktop containment holds the percent-encoded URL of the fresh name and the placement.
    const std::optional<std::string> stored = test::RunPlasmaScript(
        *bus,
        "var ds = desktops(); for (var i = 0; i < ds.length; i++) { var d = ds[i]; "
        "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; "
        "print(d.wallpaperPlugin + ' ' + d.readConfig('Image') + ' ' + d.readConfig('FillMode') + '\\n'); }");
    ASSERT_TRUE(stored);
    const std::string expected =
        "org.kde.image " + FileUrl(HandedPath()) + " " + std::to_string(PlasmaFillMode(GetParam()));
    // One line per containment (Plasma may hold more than one desktop for the screen).
    EXPECT_THAT(QString::fromStdString(*stored).split('\n'),
                ::testing::AllOf(::testing::Not(::testing::IsEmpty()),
                                 ::testing::Each(QString::fromStdString(expected))));
    // And Plasma writes it to its configuration file.
    const std::string appletsrc = session_->Home() + "/.config/plasma-org.kde.plasma.desktop-appletsrc";
    EXPECT_TRUE(test::Eventually(
        [&] { return ReadText(appletsrc).find(FileUrl(HandedPath())) != std::string::npos; }, kShown))
        << ReadText(appletsrc);

    Change(second_, "other.bmp");
    EXPECT_GE(ScoreWhenSettled(second_), 0.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, Kde, kPlacements, PlacementName);

// --- Two monitors of different shapes (Xorg's dummy driver), each with its own picture -------------------

class TwoMonitors : public test::TwoOutputDesktopTest {
protected:
    // How well each monitor's part of the screen shows its own picture stretched to it (1.0: exactly).
    std::vector<double> Scores(const std::vector<MonitorWallpaper>& monitors) const {
        const QImage shot = session_->Screenshot();
        std::vector<double> scores;
        for (const MonitorWallpaper& monitor : monitors) {
            const QImage picture(QString::fromStdString(monitor.bitmap));
            scores.push_back(shot.isNull() ? 0
                                           : test::LayoutScore(shot.copy(monitor.area),
                                                               test::Expected(picture, monitor.area.size(),
                                                                              Layout::Stretch, 0)));
        }
        return scores;
    }

    // The picture each output keeps in the desktop's settings, in the order of kDummyOutputs.
    std::vector<std::string> StoredPictures() const {
        std::string error;
        const std::optional<SessionBus> bus = SessionBus::Connect(error);
        std::vector<std::string> paths;
        if (!bus) {
            ADD_FAILURE() << error;
        } else if (GetParam() == Desktop::Xfce) {
            for (const auto& output : test::kDummyOutputs) {
                const VariantPtr image = test::XfconfValue(
                    *bus, "/backdrop/screen0/monitor" + std::string(output.name) + "/workspace0/last-image");
                paths.push_back(image ? g_variant_get_string(image.get(), nullptr) : "");
            }
        } else {
            // The containment of the screen at each output's place.
            for (const auto& output : test::kDummyOutputs) {
                const std::optional<std::string> url = test::RunPlasmaScript(
                    *bus,
                    "var ds = desktops(); for (var i = 0; i < ds.length; i++) { var d = ds[i]; "
                    "if (d.screen < 0) continue; var g = screenGeometry(d.screen); if (g.x == " +
                        std::to_string(output.area.x()) +
                        ") { d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; "
                        "print(d.readConfig('Image')); } }");
                gchar* path = url ? g_filename_from_uri(url->c_str(), nullptr, nullptr) : nullptr;
                paths.push_back(path != nullptr ? path : "");
                g_free(path);
            }
        }
        return paths;
    }
};

TEST_P(TwoMonitors, EachShowsItsOwnPicture) {
    std::vector<MonitorWallpaper> monitors;
    const QImage pictures[] = {test::Quadrants(0xff0000, 0x00c000, 0x0000ff, 0xffff00),
                               test::Quadrants(0x00ffff, 0xff00ff, 0x808080, 0xffffff)};
    for (std::size_t i = 0; i < std::size(test::kDummyOutputs); ++i) {
        const auto& [name, area] = test::kDummyOutputs[i];
        const std::string path = session_->Home() + "/" + name + " #.bmp";
        ASSERT_TRUE(pictures[i].save(QString::fromStdString(path), "BMP"));
        monitors.push_back({name, area, path});
    }
    ASSERT_TRUE(ShowOnEachMonitor(monitors));

    const auto shown = [&] {
        const std::vector<double> scores = Scores(monitors);
        return std::all_of(scores.begin(), scores.end(), [](double score) { return score >= 0.9; });
    };
    test::Eventually(shown, kShown);
    if (GetParam() == Desktop::Kde) {
        // Plasma cross-fades: judged again once settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    EXPECT_THAT(Scores(monitors), ::testing::Each(::testing::Ge(0.9)));

    // The desktop keeps each monitor's picture: a fresh name for that monitor's bitmap.
    const std::vector<std::string> stored = StoredPictures();
    ASSERT_EQ(stored.size(), monitors.size());
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        EXPECT_TRUE(std::filesystem::equivalent(stored[i], monitors[i].bitmap)) << stored[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, TwoMonitors, ::testing::Values(Desktop::Xfce, Desktop::Kde),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return test::DesktopName(info.param);
                         });

}  // namespace
}  // namespace drivane
