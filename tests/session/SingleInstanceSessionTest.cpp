// One Drivane per session: copies started together, a killed copy, and the command line of later starts,
// each against the real program under openbox.
#include <csignal>

#include <QColor>
#include <QImage>
#include <map>
#include <thread>

#include "session/SessionFixture.h"
#include "settings/IniFile.h"
#include "support/Pictures.h"
#include "support/TempHome.h"

namespace drivane::test {
namespace {

using namespace std::chrono_literals;

class SingleInstanceSession : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const std::string folder = Home() + "/pictures";
        for (const auto& [name, colour] : kPictures) {
            ASSERT_TRUE(WritePicture(folder + "/" + name, 16, 16, QColor(QRgb(colour))));
        }
        folder_ = folder;
    }

    // Stretched pictures from the test's folder, with these further options of [DRIVANE].
    void WriteOptions(const std::string& options) {
        WriteSettings("[DRIVANE]\nSTRETCH=1\n" + options + "[DIRECTORIES]\nDIR0=" + folder_ +
                      "\n[CHECKED]\nDIR0=0\n");
    }

    // The colour of the picture ACTUALFILE names, 0 for none of the test's.
    unsigned long CurrentPictureColour() const {
        const std::string current = Setting("ACTUALFILE");
        for (const auto& [name, colour] : kPictures) {
            if (current == Home() + "/pictures/" + name) {
                return colour;
            }
        }
        return 0;
    }

    // The settings name the picture that the bitmap and the screen show.
    void ExpectOnePicture(const std::string& context) const {
        const unsigned long colour = CurrentPictureColour();
        ASSERT_NE(colour, 0u) << context << ": ACTUALFILE is " << Setting("ACTUALFILE");
        const QImage bitmap(QString::fromStdString(Home() + "/.local/share/drivane/drivane.bmp"));
        ASSERT_FALSE(bitmap.isNull()) << context;
        EXPECT_EQ(bitmap.pixel(0, 0) & 0xffffff, colour) << context << ": the bitmap shows another picture";
        // The corner is the background's: the window opens centred.
        EXPECT_EQ(ScreenPixel(session_->Display(), 1, 1), colour)
            << context << ": the screen shows another picture";
    }

    // The main window of the copy `pid`, if it has one on the screen.
    bool HasWindow(pid_t pid) const {
        return !WindowsTitled(session_->Display(), "drivane", pid, "Drivane").empty();
    }

    // Ends the running copy with --quit; whether that copy then ended with status 0.
    void Quit(ChildProcess& running) {
        ChildProcess quit = StartCopy({"--quit"}, "quit.log");
        EXPECT_EQ(quit.WaitFor(30s), 0) << ReadBytes(Home() + "/quit.log");
        EXPECT_EQ(running.WaitFor(30s), 0) << "the running copy did not end after --quit";
    }

    static inline const std::map<std::string, unsigned long> kPictures = {{"red.bmp", 0xff0000},
                                                                          {"green.bmp", 0x00ff00}};
    std::string folder_;
};

// Started in the same instant, the two copies of a pair end with exactly one running: the other hands its
// start over and ends with 0; that start shows the running copy's window, which ends its countdown.
TEST_F(SingleInstanceSession, OfTwentyPairsStartedTogetherOneCopyEachRuns) {
    WriteOptions("AUTOCHANGE=1\nAUTOCLOSE=1\nCLOSETIME=2\n");
    for (int pair = 0; pair < 20; ++pair) {
        const std::string context = "pair " + std::to_string(pair);
        ChildProcess copies[2] = {StartCopy({}, "first.log"), StartCopy({}, "second.log")};
        int ended = -1;
        ASSERT_TRUE(Eventually(
            [&] {
                for (int i = 0; i < 2; ++i) {
                    if (!copies[i].Running()) {
                        ended = i;
                    }
                }
                return ended >= 0;
            },
            30s))
            << context << ": neither copy handed over\n"
            << ReadBytes(Home() + "/first.log") << ReadBytes(Home() + "/second.log");
        ChildProcess& running = copies[1 - ended];
        EXPECT_EQ(copies[ended].WaitFor(0s), 0)
            << context << ReadBytes(Home() + "/first.log") << ReadBytes(Home() + "/second.log");
        ASSERT_TRUE(Eventually([&] { return HasWindow(running.Pid()); }, 30s)) << context;
        if (pair == 0) {
            // The countdown would have ended the run about 4 s after it began; the second start ended it.
            std::this_thread::sleep_for(6s);
            ASSERT_TRUE(running.Running()) << context << ": the countdown went on after the second start";
        }
        Quit(running);
        ExpectOnePicture(context);
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(SingleInstanceSession, AStartAfterTheRunningCopyWasKilledRuns) {
    WriteOptions("");
    StartDrivane();
    ASSERT_TRUE(Eventually([&] { return HasWindow(drivane_.Pid()); }, 30s)) << Log();
    drivane_.Kill(SIGKILL);
    drivane_.WaitFor(10s);

    ChildProcess next = StartCopy({}, "next.log");
    ASSERT_TRUE(Eventually([&] { return HasWindow(next.Pid()); }, 30s)) << "no window after the kill\n"
                                                                        << ReadBytes(Home() + "/next.log");
    EXPECT_TRUE(next.Running());
    Quit(next);  // and it takes the commands of later starts
}

TEST_F(SingleInstanceSession, ChangeGoesToTheRunningCopy) {
    WriteOptions("ACTUALFILE=" + folder_ + "/red.bmp\n");
    StartDrivane();
    ASSERT_TRUE(Eventually([&] { return HasWindow(drivane_.Pid()); }, 30s)) << Log();

    ChildProcess change = StartCopy({"--change"}, "change.log");
    EXPECT_EQ(change.WaitFor(30s), 0) << ReadBytes(Home() + "/change.log");
    // Of two pictures the change never takes the current one again.
    EXPECT_TRUE(Eventually([&] { return CurrentPictureColour() == 0x00ff00; }, 30s)) << Log();
    EXPECT_TRUE(drivane_.Running());
    Quit(drivane_);
    ExpectOnePicture("after --change");
}

TEST_F(SingleInstanceSession, ChangeWithNoneRunningChangesOnceWithoutAWindow) {
    WriteOptions("ACTUALFILE=" + folder_ + "/green.bmp\nAUTOCLOSE=1\n");
    ChildProcess change = StartCopy({"--change"}, "change.log");
    bool windowSeen = false;
    EXPECT_TRUE(Eventually(
        [&] {
            windowSeen = windowSeen || HasWindow(change.Pid());
            return !change.Running();
        },
        30s));
    EXPECT_EQ(change.WaitFor(0s), 0) << ReadBytes(Home() + "/change.log");
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(CurrentPictureColour(), 0xff0000u);
    EXPECT_EQ(Setting("AUTOCLOSE"), "1") << "a change without a window loads no option into a window";
    ExpectOnePicture("after a one-off --change");

    // Nothing to change to: an error on standard error and status 1, no message box to wait on.
    WriteOptions("DOBMP=0\n");
    ChildProcess failing = StartCopy({"--change"}, "failing.log");
    EXPECT_EQ(failing.WaitFor(30s), 1);
    EXPECT_NE(ReadBytes(Home() + "/failing.log").find("drivane: No picture found"), std::string::npos)
        << ReadBytes(Home() + "/failing.log");

    // And --quit with none running ends quietly.
    ChildProcess quit = StartCopy({"--quit"}, "quit.log");
    EXPECT_EQ(quit.WaitFor(30s), 0);
}

// Two RandR monitors on the session's one screen, the right one portrait-shaped: a one-off change with a
// picture per monitor leaves each monitor its own picture on the screen, the primary's named by ACTUALFILE.
TEST_F(SingleInstanceSession, ADifferentPictureOnEachMonitorReachesTheScreen) {
    ChildProcess::Options tool;
    tool.environment = session_->Environment();
    for (const std::vector<std::string>& monitor :
         {std::vector<std::string>{"xrandr", "--setmonitor", "LEFT", "640/169x768/203+0+0", "screen"},
          std::vector<std::string>{"xrandr", "--setmonitor", "RIGHT", "384/102x768/203+640+0", "none"}}) {
        ChildProcess xrandr = ChildProcess::Start(monitor, tool);
        if (!xrandr.Running()) {
            GTEST_SKIP() << "xrandr is not installed";
        }
        ASSERT_EQ(xrandr.WaitFor(10s), 0) << monitor[3];
    }
    WriteOptions("PERMONITOR=1\n");
    ChildProcess change = StartCopy({"--change"}, "change.log");
    ASSERT_EQ(change.WaitFor(30s), 0) << ReadBytes(Home() + "/change.log");

    const std::optional<unsigned long> left = ScreenPixel(session_->Display(), 10, 10);
    const std::optional<unsigned long> right = ScreenPixel(session_->Display(), 1000, 10);
    ASSERT_TRUE(left && right);
    EXPECT_NE(*left, *right) << "both monitors show one picture";
    for (const unsigned long colour : {*left, *right}) {
        EXPECT_TRUE(colour == 0xff0000u || colour == 0x00ff00u) << std::hex << colour;
    }
    EXPECT_TRUE(CurrentPictureColour() == *left || CurrentPictureColour() == *right);
    EXPECT_NE(IniFile(SettingsPath()).ReadString("MONITORS", "RIGHT", "<none>"), "<none>")
        << "the right monitor's picture is not recorded";
}

}  // namespace
}  // namespace drivane::test
