// A long random change under a real window manager: the close box and the tray's "Close Drivane" end the
// program at once without applying anything, and the tray's menu opens while the folders are scanned.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "session/SessionFixture.h"
#include "support/LargeFolderTree.h"
#include "support/TempHome.h"

namespace drivane::test {
namespace {

enum class CloseBy { CloseBox, TrayMenu };

struct ScanCase {
    const char* name;
    bool tray;
    CloseBy closeBy;
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.name;
}

class ScanSession : public SessionTest, public ::testing::WithParamInterface<ScanCase> {
protected:
    bool WantsTray() const override { return GetParam().tray; }

    // The program's popup menu: its one window on the screen that places itself and sits in no tray.
    std::optional<XWindowFacts> PopupMenu() const {
        const auto icons = EmbeddedWindows(session_->Display(), "drivane");
        for (XWindowFacts& window : WindowsTitled(session_->Display(), "drivane", drivane_.Pid(), "")) {
            const bool icon = std::any_of(icons.begin(), icons.end(),
                                          [&](const XWindowFacts& each) { return each.id == window.id; });
            if (window.viewable && window.overrideRedirect && !icon) {
                return std::move(window);
            }
        }
        return std::nullopt;
    }
    std::string BitmapPath() const { return Home() + "/.local/share/drivane/drivane.bmp"; }
};

TEST_P(ScanSession, ACloseDuringTheScanEndsAtOnceAndAppliesNothing) {
    // Enough folders that the scan takes several seconds here.
    const LargeFolderTree large(400, 400);
    ASSERT_TRUE(large.Made());
    const std::string& tree = large.Root();
    WriteSettings("[DRIVANE]\nSTRETCH=1\nACTUALFILE=none\n[DIRECTORIES]\nDIR0=" + tree +
                  "\n[CHECKED]\nDIR0=1\n");
    StartDrivane();
    std::optional<XWindowFacts> window;
    ASSERT_TRUE(Eventually([&] {
        window = MainWindow();
        return window && window->viewable;
    })) << Log();
    const std::string settings = ReadBytes(SettingsPath());

    // Enter presses "Change wallpaper".
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", std::to_string(window->id)}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(drivane_.Running()) << Log();
    ASSERT_EQ(Setting("ACTUALFILE"), "none") << "the scan ended before the close; make the tree larger";

    if (GetParam().closeBy == CloseBy::CloseBox) {
        ASSERT_TRUE(RequestClose(session_->Display(), window->id));
    } else {
        const auto icons = EmbeddedWindows(session_->Display(), "drivane");
        ASSERT_FALSE(icons.empty()) << "no icon in the tray";
        const XWindowFacts& icon = icons.front();
        ASSERT_TRUE(Xdotool({"mousemove", std::to_string(icon.x + icon.width / 2),
                             std::to_string(icon.y + icon.height / 2), "click", "3"}));
        ASSERT_TRUE(Eventually([&] { return PopupMenu().has_value(); }, std::chrono::seconds(3)))
            << "a right click on the icon showed no menu during the scan\n"
            << Log();
        // "Close Drivane" is the menu's only command during a change: the first Down reaches it.
        ASSERT_TRUE(Xdotool({"key", "Down", "Return"}));
    }
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(Eventually([&] { return !drivane_.Running(); }, std::chrono::seconds(3)))
        << "the program went on with the change\n"
        << Log();
    const auto took = std::chrono::steady_clock::now() - asked;
    ASSERT_TRUE(Eventually([&] { return !drivane_.Running(); }, std::chrono::seconds(60))) << Log();
    EXPECT_EQ(drivane_.WaitFor(std::chrono::seconds(0)), 0) << Log();
    EXPECT_EQ(ReadBytes(SettingsPath()), settings) << "the settings changed";
    struct stat bitmap {};
    EXPECT_NE(stat(BitmapPath().c_str(), &bitmap), 0) << "a bitmap was written";
    RecordProperty("close_to_end_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(Closes, ScanSession,
                         ::testing::Values(ScanCase{"CloseBox", false, CloseBy::CloseBox},
                                           ScanCase{"CloseBoxWithTray", true, CloseBy::CloseBox},
                                           ScanCase{"TrayMenu", true, CloseBy::TrayMenu}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drivane::test
