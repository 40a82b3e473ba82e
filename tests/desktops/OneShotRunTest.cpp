// The real program run once as an unattended start runs it (change at start, then close by itself) inside
// each desktop's headless session, with only the session's environment to go by: once it has ended by
// itself, the desktop must show the picture it picked, in the placement the settings ask for.
#include "Desktops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "support/TempHome.h"
#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {
namespace {

using test::Desktop;

using OneShotCase = std::tuple<Desktop, WallpaperPlacement>;

class OneShotRun : public ::testing::TestWithParam<OneShotCase> {
protected:
    void SetUp() override {
        if (const std::string missing = test::MissingComponents(desktop_); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        session_ = test::NewSession(desktop_);
        ASSERT_TRUE(test::StartDesktop(desktop_, *session_, placement_)) << session_->Failure();
    }

    // The settings of an unattended run: change at start, close two seconds later, one folder of pictures
    // without its subfolders.
    void WriteSettings(const std::string& folder) const {
        const bool tile = placement_ == WallpaperPlacement::Tile;
        const bool stretch = placement_ == WallpaperPlacement::Stretch || Proportional();
        const int mode = placement_ == WallpaperPlacement::Fill  ? 1
                         : placement_ == WallpaperPlacement::Fit ? 2
                                                                 : 0;
        test::WriteBytes(session_->Home() + "/.config/drivane/drivane.ini",
                         "[DRIVANE]\nAUTOCHANGE=1\nAUTOCLOSE=1\nCLOSETIME=2\nTILE=" + std::to_string(tile) +
                             "\nSTRETCH=" + std::to_string(stretch) +
                             "\nSTRETCHMODE=" + std::to_string(mode) + "\n[DIRECTORIES]\nDIR0=" + folder +
                             "\n[CHECKED]\nDIR0=0\n");
    }

    // Fill and fit differ from a stretch only for a picture whose shape differs from the screen's.
    bool Proportional() const {
        return placement_ == WallpaperPlacement::Fill || placement_ == WallpaperPlacement::Fit;
    }

    // The platform Drivane's window runs on: X on the X desktops. On sway the program itself runs offscreen
    // (it finds the compositor through WAYLAND_DISPLAY all the same); one case below puts the window on
    // Qt's Wayland platform.
    std::string Platform() const { return desktop_ == Desktop::Sway ? "offscreen" : "xcb"; }

    // Runs Drivane with its window on `platform` and waits for it to end; then the screen must show the
    // picture in the placement of the settings.
    void RunOnceAndLook(const std::string& platform);

    const Desktop desktop_ = std::get<0>(GetParam());
    const WallpaperPlacement placement_ = std::get<1>(GetParam());
    std::unique_ptr<test::HeadlessDesktop> session_;
};

void OneShotRun::RunOnceAndLook(const std::string& platform) {
    const QImage picture =
        Proportional() ? test::BandedQuadrants(0xff00ff, 0x00ffff, 0xff0000, 0x00c000, 0x0000ff, 0xffff00)
                       : test::Quadrants(0xff0000, 0x00c000, 0x0000ff, 0xffff00);
    const std::string folder = session_->Home() + "/my pictures";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/holiday #1.bmp"), "BMP"));
    WriteSettings(folder);

    test::ChildProcess* drivane = session_->Start({DRIVANE_PROGRAM}, {{"QT_QPA_PLATFORM", platform}});
    ASSERT_TRUE(drivane) << session_->Failure();
    const std::string log = session_->Home() + "/drivane.log";
    const std::optional<int> status = drivane->WaitFor(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "Drivane did not end by itself\n" << test::ReadBytes(log);
    EXPECT_EQ(*status, 0) << test::ReadBytes(log);

    // The desktop may still be fading to the picture (Plasma takes about a second).
    double score = 0;
    test::Eventually(
        [&] {
            const QImage shot = session_->Screenshot();
            const QRgb surround = shot.isNull() ? 0 : shot.pixel(0, 0);
            score = test::LayoutScore(
                shot,
                test::Expected(picture, test::kScreen, test::ExpectedLayout(desktop_, placement_), surround));
            return score >= 0.9;
        },
        std::chrono::seconds(10));
    EXPECT_GE(score, 0.9) << test::ReadBytes(log);
}

TEST_P(OneShotRun, EndsByItselfAndLeavesThePictureOnTheScreen) {
    RunOnceAndLook(Platform());
}

std::string CaseName(const ::testing::TestParamInfo<OneShotCase>& info) {
    return test::DesktopName(std::get<0>(info.param)) + test::PlacementName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Desktops, OneShotRun,
                         ::testing::Combine(::testing::Values(Desktop::Xfce, Desktop::Lxqt, Desktop::Lxde,
                                                              Desktop::Sway, Desktop::Kde),
                                            ::testing::Values(WallpaperPlacement::Tile,
                                                              WallpaperPlacement::Stretch,
                                                              WallpaperPlacement::Centre)),
                         CaseName);

// The stretch choice from the settings file to the screen: filled on XFCE, fitted on LXDE.
INSTANTIATE_TEST_SUITE_P(StretchModes, OneShotRun,
                         ::testing::Values(OneShotCase{Desktop::Xfce, WallpaperPlacement::Fill},
                                           OneShotCase{Desktop::Lxde, WallpaperPlacement::Fit}),
                         CaseName);

// The window on Qt's Wayland platform under sway: sway has no minimised state, so the start-up minimise
// comes back as an unchanged state and sway fits the window into its layout; neither is the user's, and
// the countdown must run to its end.
using OneShotRunOnWayland = OneShotRun;

TEST_P(OneShotRunOnWayland, EndsByItselfWithItsWindowOnWayland) {
    RunOnceAndLook("wayland");
}

INSTANTIATE_TEST_SUITE_P(Sway, OneShotRunOnWayland,
                         ::testing::Values(OneShotCase{Desktop::Sway, WallpaperPlacement::Stretch}),
                         CaseName);

// With a picture per monitor, on two outputs of different shapes: the monitors Drivane finds (Qt's screens)
// must be the ones the desktop knows by the same name or place, each showing its own picture. Of a landscape
// and a portrait picture, the portrait monitor gets the portrait one and the other the rest.
class OneShotRunOnTwoMonitors : public test::TwoOutputDesktopTest {};

TEST_P(OneShotRunOnTwoMonitors, ShowsEachMonitorItsOwnPicture) {
    const QImage landscape = test::Quadrants(0xff0000, 0x00c000, 0x0000ff, 0xffff00);
    const QImage portrait = test::Quadrants(0x00ffff, 0xff00ff, 0x808080, 0xffffff).scaled(150, 200);
    const std::string folder = session_->Home() + "/my pictures";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(landscape.save(QString::fromStdString(folder + "/wide #1.bmp"), "BMP"));
    ASSERT_TRUE(portrait.save(QString::fromStdString(folder + "/tall #2.bmp"), "BMP"));
    test::WriteBytes(session_->Home() + "/.config/drivane/drivane.ini",
                     "[DRIVANE]\nAUTOCHANGE=1\nAUTOCLOSE=1\nCLOSETIME=2\nTILE=0\nSTRETCH=1\nSTRETCHMODE=0\n"
                     "PERMONITOR=1\n[DIRECTORIES]\nDIR0=" +
                         folder + "\n[CHECKED]\nDIR0=0\n");

    test::ChildProcess* drivane = session_->Start({DRIVANE_PROGRAM}, {{"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(drivane) << session_->Failure();
    const std::string log = session_->Home() + "/drivane.log";
    const std::optional<int> status = drivane->WaitFor(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "Drivane did not end by itself\n" << test::ReadBytes(log);
    EXPECT_EQ(*status, 0) << test::ReadBytes(log);

    const QImage expected[] = {landscape, portrait};
    std::vector<double> scores(std::size(test::kDummyOutputs), 0.0);
    const auto look = [&] {
        const QImage shot = session_->Screenshot();
        for (std::size_t i = 0; i < scores.size(); ++i) {
            const QRect area = test::kDummyOutputs[i].area;
            scores[i] = shot.isNull()
                            ? 0
                            : test::LayoutScore(shot.copy(area), test::Expected(expected[i], area.size(),
                                                                                test::Layout::Stretch, 0));
        }
        return std::all_of(scores.begin(), scores.end(), [](double score) { return score >= 0.9; });
    };
    // The desktop may still be fading to the pictures (Plasma takes about a second).
    test::Eventually(look, std::chrono::seconds(10));
    EXPECT_THAT(scores, ::testing::Each(::testing::Ge(0.9))) << test::ReadBytes(log);
}

INSTANTIATE_TEST_SUITE_P(Desktops, OneShotRunOnTwoMonitors, ::testing::Values(Desktop::Xfce, Desktop::Kde),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return test::DesktopName(info.param);
                         });

}  // namespace
}  // namespace drivane
