// Message boxes in a real session: over the main window, always on the screen, and an unattended run
// whose picture is damaged still ends by itself.
#include "session/SessionFixture.h"
#include "support/TempHome.h"

namespace drivane::test {
namespace {

using MessageSession = SessionTest;

// A folder holding one damaged JPEG, listed in the settings; its path, very long when `deep`.
std::string DamagedPictureFolder(const std::string& home, bool deep) {
    std::string folder = home + "/pictures";
    if (deep) {
        // About 1,850 bytes: as long as a settings value may be (2,047 bytes) and far wider than a screen.
        for (int level = 0; level < 9; ++level) {
            folder += "/" + std::string(200, static_cast<char>('a' + level));
        }
    }
    WriteBytes(folder + "/damaged.jpg", "not a picture at all");
    return folder;
}

// Drivane's windows on the screen other than the main window: its message boxes.
std::vector<XWindowFacts> Boxes(const std::string& display, pid_t pid, unsigned long mainWindow) {
    std::vector<XWindowFacts> boxes;
    for (XWindowFacts& window : WindowsTitled(display, "drivane", pid, "Drivane")) {
        if (window.id != mainWindow && window.viewable) {
            boxes.push_back(std::move(window));
        }
    }
    return boxes;
}

TEST_F(MessageSession, AnUnattendedRunWithADamagedPictureStillEnds) {
    const std::string folder = DamagedPictureFolder(Home(), /*deep=*/false);
    WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCHANGE=1\nAUTOCLOSE=1\nCLOSETIME=2\n[DIRECTORIES]\nDIR0=" +
                  folder + "\n[CHECKED]\nDIR0=0\n");
    StartDrivane();
    bool boxSeen = false;
    const bool ended = Eventually(
        [&] {
            boxSeen = boxSeen || !Boxes(session_->Display(), drivane_.Pid(), 0).empty();
            return !drivane_.Running();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(ended) << "the program waited on its error report\n" << Log();
    EXPECT_TRUE(boxSeen) << "the error was never shown";
    EXPECT_EQ(Setting("ACTUALFILE"), folder + "/damaged.jpg");
}

TEST_F(MessageSession, AnErrorBoxSitsOverTheWindowAndFitsTheScreen) {
    const std::string folder = DamagedPictureFolder(Home(), /*deep=*/true);
    WriteSettings("[DRIVANE]\nSTRETCH=1\n[DIRECTORIES]\nDIR0=" + folder + "\n[CHECKED]\nDIR0=0\n");
    StartDrivane();
    ASSERT_TRUE(Eventually([&] {
        const auto window = MainWindow();
        return window && window->viewable;
    })) << Log();
    // Away from the screen's centre, where a box without an owner would sit.
    ASSERT_TRUE(Xdotool({"windowmove", "--sync", std::to_string(MainWindow()->id), "0", "0"}));
    const XWindowFacts window = *MainWindow();
    // Enter presses "Change wallpaper", whose only candidate is the damaged picture.
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", std::to_string(window.id)}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    std::vector<XWindowFacts> boxes;
    ASSERT_TRUE(Eventually([&] {
        boxes = Boxes(session_->Display(), drivane_.Pid(), window.id);
        return !boxes.empty();
    })) << "no error box; ACTUALFILE="
        << Setting("ACTUALFILE") << "\n"
        << Log();
    const XWindowFacts& box = boxes.front();
    const int centreX = box.x + box.width / 2;
    const int centreY = box.y + box.height / 2;
    EXPECT_GE(centreX, window.x);
    EXPECT_LE(centreX, window.x + window.width);
    EXPECT_GE(centreY, window.y);
    EXPECT_LE(centreY, window.y + window.height);
    // The screen is 1024x768.
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, 1024);
    EXPECT_LE(box.y + box.height, 768);
}

}  // namespace
}  // namespace drivane::test
