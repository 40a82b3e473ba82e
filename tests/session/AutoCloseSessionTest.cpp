// The one-shot run under a real window manager: the program minimises itself, counts down in its taskbar
// title and ends by itself, with or without a tray, and never hides itself in the tray on its own.
#include <chrono>
#include <set>
#include <thread>

#include "session/SessionFixture.h"

namespace drivane::test {
namespace {

class AutoCloseSession : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
    bool WantsTray() const override { return GetParam(); }
};

TEST_P(AutoCloseSession, CountsDownInTheTitleAndEnds) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCLOSE=1\nCLOSETIME=3\n");
    StartDrivane();

    std::set<std::string> titles;
    bool withdrawn = false;
    bool iconic = false;
    bool hiddenState = false;
    const bool ended = Eventually(
        [&] {
            if (const auto window = MainWindow()) {
                titles.insert(window->name);
                iconic = iconic || window->wmState == 3;
                hiddenState = hiddenState || window->HasNetState("_NET_WM_STATE_HIDDEN");
                // Once "Drivane: 0" is up the next tick closes the window, which withdraws it on its way out:
                // only a state left before that is the program restoring or hiding itself.
                withdrawn = withdrawn || (iconic && window->wmState != 3 && titles.count("Drivane: 0") == 0);
            }
            return !drivane_.Running();
        },
        std::chrono::seconds(30));

    ASSERT_TRUE(ended) << "still running; titles seen: " << ::testing::PrintToString(titles) << "\n" << Log();
    EXPECT_EQ(drivane_.WaitFor(std::chrono::seconds(0)), 0) << Log();
    for (const char* title : {"Drivane: 3", "Drivane: 2", "Drivane: 1", "Drivane: 0"}) {
        EXPECT_EQ(titles.count(title), 1u)
            << title << " never shown; seen: " << ::testing::PrintToString(titles);
    }
    EXPECT_TRUE(iconic) << "the window was never minimised";
    EXPECT_TRUE(hiddenState) << "the window manager never marked the window hidden";
    EXPECT_FALSE(withdrawn) << "the window left its minimised state (restored or put in the tray)";
    EXPECT_EQ(Setting("AUTOCLOSE"), "1");
}

// A taskbar's restore (_NET_ACTIVE_WINDOW) one second into the countdown ends it for good, however soon
// after the program's own minimise it comes.
TEST_P(AutoCloseSession, ARestoreAtOneSecondEndsTheCountdownForGood) {
    WriteSettings("[DRIVANE]\nSTRETCH=1\nAUTOCLOSE=1\nCLOSETIME=3\n");
    const auto started = std::chrono::steady_clock::now();
    StartDrivane();
    std::optional<XWindowFacts> window;
    ASSERT_TRUE(Eventually([&] {
        window = MainWindow();
        return window && window->wmState == 3;
    })) << "the window was never minimised\n"
        << Log();
    std::this_thread::sleep_until(started + std::chrono::seconds(1));
    const auto restoredAt = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(Xdotool({"windowactivate", std::to_string(window->id)}));

    // An ignored restore closes the program about 5.5 s after its start.
    std::this_thread::sleep_until(started + std::chrono::seconds(7));
    EXPECT_TRUE(drivane_.Running())
        << "closed in front of the user; restored after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(restoredAt).count() << " ms\n"
        << Log();
    EXPECT_EQ(Title(), "Drivane");
    window = MainWindow();
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->wmState, 1) << "the window did not stay restored";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTray, AutoCloseSession, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tray" : "NoTray"; });

}  // namespace
}  // namespace drivane::test
