#pragma once

// GIO before Qt (see SessionBus.h).
#include "wallpaper/desktop/SessionBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "HeadlessDesktop.h"
#include "ScreenLayout.h"
#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane::test {

// The desktops the tests start headless, each in a throwaway session of its own.
enum class Desktop { Xfce, Lxqt, Lxde, Sway, Kde };

constexpr QSize kScreen(640, 480);

// As XDG_CURRENT_DESKTOP names it.
std::string DesktopName(Desktop desktop);

// For gtest's messages.
inline void PrintTo(Desktop desktop, std::ostream* out) {
    *out << DesktopName(desktop);
}

// What is missing to run the desktop here (a reason to skip), empty when all is installed
// (scripts/ensure-deps.sh desktops installs them).
std::string MissingComponents(Desktop desktop);

// A session the desktop can run in: sway refuses to run as root, so as root its session belongs to
// "nobody".
std::unique_ptr<HeadlessDesktop> NewSession(Desktop desktop);

// What is missing to run the desktop on Xorg's two dummy outputs, empty when it can run there.
std::string MissingForTwoOutputs(Desktop desktop);
// A session on the two dummy outputs with the desktop started in it, or null with the reason in `failure`.
std::unique_ptr<HeadlessDesktop> StartOnTwoOutputs(Desktop desktop, std::string& failure);

// The desktop of the test's parameter running on the two dummy outputs, or the test skipped with the reason.
class TwoOutputDesktopTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (const std::string missing = MissingForTwoOutputs(GetParam()); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        std::string failure;
        session_ = StartOnTwoOutputs(GetParam(), failure);
        ASSERT_TRUE(session_) << failure;
    }

    std::unique_ptr<HeadlessDesktop> session_;
};

// Starts the desktop's own components in `session` (display, session bus, the program that draws the
// desktop), waits until they are ready for a wallpaper, and names the desktop in XDG_CURRENT_DESKTOP.
// False with session.Failure() set. XFCE starts with a plain picture of its own in `firstPlacement`: a
// test that changes the picture in the same placement changes one of xfdesktop's settings, as a user's
// every later change does.
bool StartDesktop(Desktop desktop, HeadlessDesktop& session,
                  WallpaperPlacement firstPlacement = WallpaperPlacement::Stretch);

// How the desktop lays a picture out in `placement`. Plasma tiles from one copy centred on the screen, the
// others from the top-left corner.
Layout ExpectedLayout(Desktop desktop, WallpaperPlacement placement);

// "Tile", "Stretch", "Centre": for test names.
std::string PlacementName(WallpaperPlacement placement);

// Sets an xfconf property of the xfce4-desktop channel; whether xfconfd took it.
bool SetXfconf(const SessionBus& bus, const std::string& property, GVariant* value);
// The value of an xfconf property of the xfce4-desktop channel, null when it has none.
VariantPtr XfconfValue(const SessionBus& bus, const std::string& property);

// What a Plasma desktop script printed, or nothing when plasmashell did not run it.
std::optional<std::string> RunPlasmaScript(const SessionBus& bus, const std::string& script);

}  // namespace drivane::test
