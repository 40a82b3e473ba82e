// The tray icon on a real X server with a real tray. Runs in its own program: Qt's xcb platform needs its
// own QApplication, made after the private X server is up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tray/ImageList.h"
#include "tray/NotifyIcon.h"
#include "tray/XWindowTree.h"

extern char** environ;

namespace drivane::test {
namespace {

// Starts a program with an argument vector, its output thrown away, an extra descriptor optionally passed
// on as descriptor 9. Returns its pid, or -1 with errno set.
pid_t Spawn(const std::vector<std::string>& args, int passFd = -1) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (passFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, passFd, 9);
    }
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

void Stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// The private X server of this test program, on a display number the server picks itself (-displayfd),
// so that tests running side by side never share one.
struct XServer {
    pid_t pid = -1;
    std::string display;
    std::string skipReason = "the X server was not started";

    void Start() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            skipReason = "no pipe for Xvfb";
            return;
        }
        pid = Spawn({"Xvfb", "-displayfd", "9", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"},
                    fds[1]);
        const int spawnError = errno;
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            skipReason = "Xvfb cannot be started: " + std::string(std::strerror(spawnError));
            return;
        }
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop(pid);
            skipReason = "Xvfb did not come up";
            return;
        }
        display = ":" + number;
        skipReason.clear();
    }
};

XServer server;

int EmbeddedWindowsOfOurs() {
    return EmbeddedWindowsNamed(server.display, QCoreApplication::applicationName().toStdString());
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
        if (!server.skipReason.empty()) {
            GTEST_SKIP() << server.skipReason;
        }
        images.Add(QIcon(Picture()));
    }
    void TearDown() override { Stop(trayer_); }

    // Puts a tray on the screen; false (with the test skipped) where trayer is not installed.
    bool StartTrayer() {
        trayer_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                         "60", "--heighttype", "pixel", "--height", "20"});
        return trayer_ > 0;
    }

    static QPixmap Picture() {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkCyan);
        return pixmap;
    }

    pid_t trayer_ = -1;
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
        GTEST_SKIP() << "trayer cannot be started: " << std::strerror(errno);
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
    using drivane::test::server;
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    }
    // Listing the tests needs no X server.
    if (!listing) {
        server.Start();
    }
    if (server.skipReason.empty()) {
        qputenv("DISPLAY", QByteArray::fromStdString(server.display));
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
    drivane::test::Stop(server.pid);
    return result;
}
