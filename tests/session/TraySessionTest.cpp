// The tray under a real window manager and a real tray: the user's minimise takes the window into the tray,
// one left click on the icon brings it back, also after a start with timed change alone.
#include <fstream>
#include <sstream>

#include "session/SessionFixture.h"
#include "support/TempHome.h"

namespace drivane::test {
namespace {

class TraySession : public SessionTest {
protected:
    bool WantsTray() const override { return true; }
    std::optional<XWindowFacts> Icon() const {
        const auto icons = EmbeddedWindows(session_->Display(), "drivane");
        return icons.empty() ? std::nullopt : std::optional(icons.front());
    }
    bool Shown() const {
        const auto window = MainWindow();
        return window && window->viewable && window->wmState == 1;
    }
    // The icon is in the tray and the window, once made, is not on the screen.
    bool InTray() const {
        const auto window = MainWindow();
        return Icon().has_value() && window && !window->viewable;
    }
    void ClickIcon() const {
        const auto icon = Icon();
        ASSERT_TRUE(icon.has_value()) << "no icon in the tray";
        ASSERT_TRUE(Xdotool({"mousemove", std::to_string(icon->x + icon->width / 2),
                             std::to_string(icon->y + icon->height / 2), "click", "1"}));
    }
    // The state holds for a while: the window manager's late echoes have had their say.
    template <typename Condition>
    bool Stays(Condition condition) const {
        return !Eventually([&] { return !condition(); }, std::chrono::milliseconds(1500));
    }
    // In the tray for good. The icon can come before the window is first mapped; on a loaded machine the
    // window may then be mapped and withdrawn after it, or withdrawn before the window manager took it in.
    bool SettlesInTray() const {
        return Eventually([&] { return InTray() && Stays([&] { return InTray(); }); },
                          std::chrono::seconds(30));
    }
};

TEST_F(TraySession, TimedChangeAloneStartsInTheTrayAndOneClickRestores) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=1\nCHANGETIME=13\n");
    StartDrivane();
    ASSERT_TRUE(SettlesInTray()) << "the window did not stay in the tray\n" << Log();

    ClickIcon();
    EXPECT_TRUE(Eventually([&] { return Shown(); })) << "one click did not bring the window back\n" << Log();
    EXPECT_TRUE(Stays([&] { return Shown(); })) << "the window went away again";
    EXPECT_TRUE(Eventually([&] { return !Icon(); })) << "the icon stayed in the tray";
    EXPECT_EQ(Title(), "Drivane");
}

// A second start while Drivane waits in the tray hands its start to the running copy over the local socket,
// which brings its window back from the tray; the second start ends.
TEST_F(TraySession, ASecondStartBringsTheWindowBackFromTheTray) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=1\nCHANGETIME=13\n");
    StartDrivane();
    ASSERT_TRUE(Eventually([&] { return InTray(); })) << Log();

    ChildProcess second = StartCopy({}, "second.log");
    EXPECT_EQ(second.WaitFor(std::chrono::seconds(30)), 0) << ReadBytes(Home() + "/second.log");
    EXPECT_TRUE(Eventually([&] { return Shown(); })) << "the second start did not bring the window back\n"
                                                     << Log();
    EXPECT_TRUE(drivane_.Running());
}

// What only a change or a minimise needs stays out of the program that waits in the tray: the desktop
// wallpaper setter's module (and GIO with it) and the sound library.
TEST_F(TraySession, WaitingInTheTrayLoadsNeitherTheDesktopSetterNorTheSoundLibrary) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nTIMEDCHANGE=1\nCHANGETIME=13\n");
    StartDrivane();
    ASSERT_TRUE(Eventually([&] { return InTray(); })) << Log();
    std::ifstream mapsFile("/proc/" + std::to_string(drivane_.Pid()) + "/maps");
    std::ostringstream maps;
    maps << mapsFile.rdbuf();
    ASSERT_NE(maps.str().find("libQt6Widgets"), std::string::npos) << "not the program's own mappings";
    for (const char* library : {"drivane-desktop.so", "libgio-2.0", "libcanberra"}) {
        EXPECT_EQ(maps.str().find(library), std::string::npos) << library << " is loaded";
    }
}

TEST_F(TraySession, TheUsersMinimiseGoesIntoTheTrayAndAClickBringsTheWindowBack) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\n");
    StartDrivane();
    ASSERT_TRUE(Eventually([&] { return Shown(); })) << Log();
    // Start-up puts the icon in the tray; the first restore takes it out, as every restore does.
    ASSERT_TRUE(Xdotool({"windowminimize", std::to_string(MainWindow()->id)}));
    EXPECT_TRUE(Eventually([&] { return InTray(); })) << "the minimised window did not go into the tray";
    EXPECT_TRUE(Stays([&] { return InTray(); }));

    ClickIcon();
    EXPECT_TRUE(Eventually([&] { return Shown(); }));
    EXPECT_TRUE(Stays([&] { return Shown(); }));
}

}  // namespace
}  // namespace drivane::test
