// The tray icon on a real X server with a real tray. Runs in its own program: Qt's xcb platform needs its
// own QApplication, made after the private X server is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "support/Process.h"
#include "support/XSession.h"
#include "support/XWindows.h"
#include "tray/ImageList.h"
#include "tray/NotifyIcon.h"

namespace drivane::test {
namespace {

// The private X server of this test program (no window manager: the tray is what is tested).
std::unique_ptr<XSession> session;

int EmbeddedWindowsOfOurs() {
    return static_cast<int>(
        EmbeddedWindows(session->Display(), QCoreApplication::applicationName().toStdString()).size());
}

// Runs the event loop until the condition holds or ten seconds have passed: the tray is another process.
bool EventuallyTrue(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class TrayX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!session || !session->Started()) {
            GTEST_SKIP() << (session ? session->Failure() : "no X session");
        }
        images.Add(QIcon(Picture()));
    }
    // Puts a tray on the screen; false where trayer is not installed.
    bool StartTrayer() {
        ChildProcess::Options options;
        options.environment = session->Environment();
        trayer_ = ChildProcess::Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                       "--width", "60", "--heighttype", "pixel", "--height", "20"},
                                      options);
        return trayer_.Running();
    }

    static QPixmap Picture() {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkCyan);
        return pixmap;
    }

    ChildProcess trayer_;
    QWidget owner;
    TImageList images{16, 16, nullptr};
};

TEST_F(TrayX11Test, ABareServerHasNoTrayAndMinimisingKeepsTheWindow) {
    TNotifyIcon icon(&owner);
    icon.SetImageList(&images);
    icon.SetMinFormToTray(true);
    owner.show();
    ASSERT_TRUE(EventuallyTrue([&] { return owner.isVisible(); }));

    EXPECT_FALSE(icon.TrayAvailable());
    icon.MinimizeToTray();
    EXPECT_TRUE(owner.isVisible());
    EXPECT_FALSE(icon.Active());
}

TEST_F(TrayX11Test, TheIconAppearsInTheTrayAndGoesAway) {
    if (!StartTrayer()) {
        GTEST_SKIP() << "trayer cannot be started (is it installed?)";
    }
    TNotifyIcon icon(&owner);
    icon.SetHint("Drivane");
    icon.SetImageList(&images);
    ASSERT_TRUE(EventuallyTrue([&] { return icon.TrayAvailable(); })) << "trayer never took the tray";
    EXPECT_EQ(EmbeddedWindowsOfOurs(), 0);

    icon.SetActive(true);
    EXPECT_TRUE(EventuallyTrue([&] { return EmbeddedWindowsOfOurs() == 1; })) << "the icon never appeared";

    icon.SetActive(false);
    EXPECT_TRUE(EventuallyTrue([&] { return EmbeddedWindowsOfOurs() == 0; })) << "the icon stayed";

    // And back again, as after every minimise.
    icon.SetActive(true);
    EXPECT_TRUE(EventuallyTrue([&] { return EmbeddedWindowsOfOurs() == 1; }));
}

}  // namespace
}  // namespace drivane::test

int main(int argc, char** argv) {
    using drivane::test::session;
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    }
    // Listing the tests needs no X server.
    drivane::test::SessionOptions options;
    options.windowManager = false;
    options.screen = "640x480x24";
    if (!listing) {
        session = std::make_unique<drivane::test::XSession>(options);
    }
    if (session && session->Started()) {
        qputenv("DISPLAY", QByteArray::fromStdString(session->Display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Nothing of the session's own desktop: no sound, no tray watcher on the session bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.reset();
    return result;
}
