// Finding the windows that draw a desktop over the X root, on a private X server with windows made to look
// like a desktop program's, a system monitor pinned to the desktop, and an ordinary window.
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "support/TempHome.h"
#include "support/XSession.h"
#include "wallpaper/desktop/DesktopWindows.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

// Xlib last: its macros (None, Bool, Status) clash with Qt's and GoogleTest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace drivane {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// This process's name as the kernel gives it, which a window's _NET_WM_PID leads to.
std::string OwnProgramName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

class DesktopWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::SessionOptions options;
        options.windowManager = false;
        options.screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        server_ = std::make_unique<test::XSession>(options);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_->Started()) {
            GTEST_SKIP() << server_->Failure();
        }
        // The windows live as long as this connection: each test starts with none.
        x_.reset(XOpenDisplay(server_->Display().c_str()));
        ASSERT_NE(x_, nullptr);
    }

    // A window of `type` (_NET_WM_WINDOW_TYPE_..., none when empty) with WM_CLASS `instance`/"`className`",
    // and this process's pid as its _NET_WM_PID when `withPid`.
    Window MakeWindow(const std::string& type, const char* instance, const char* className, int x, int y,
                      int width, int height, bool mapped, bool withPid = false) {
        Display* display = x_.get();
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0);
        if (!type.empty()) {
            const Atom value = XInternAtom(display, ("_NET_WM_WINDOW_TYPE_" + type).c_str(), False);
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        }
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
        XSetClassHint(display, window, &hint);
        if (withPid) {
            const long pid = ::getpid();
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        if (mapped) {
            XMapWindow(display, window);
        }
        XSync(display, False);
        return window;
    }

    static inline std::unique_ptr<test::XSession> server_;
    std::unique_ptr<Display, DisplayCloser> x_;
};

TEST_F(DesktopWindows, AreTheViewableDesktopWindowsThatCoverTheScreen) {
    MakeWindow("DESKTOP", "conky", "Conky", 10, 10, 120, 60, true);           // pinned, small
    MakeWindow("DESKTOP", "hidden", "Hidden", 0, 0, kWidth, kHeight, false);  // not mapped
    MakeWindow("", "editor", "Editor", 0, 0, kWidth, kHeight, true);          // an ordinary window
    MakeWindow("NORMAL", "player", "Player", -5, -5, kWidth + 10, kHeight + 10, true);
    EXPECT_TRUE(FindDesktopWindows(server_->Display()).empty());

    MakeWindow("DESKTOP", "spacefm", "Spacefm", 0, 0, kWidth, kHeight, true, true);
    const std::vector<DesktopWindow> found = FindDesktopWindows(server_->Display());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].instance, "spacefm");
    EXPECT_EQ(found[0].className, "Spacefm");
    EXPECT_EQ(found[0].program, OwnProgramName());
}

// A desktop program draws one window per monitor (pcmanfm does): one that covers a whole monitor counts.
TEST_F(DesktopWindows, ThatCoverOneMonitorCount) {
    Display* display = x_.get();
    const Window root = DefaultRootWindow(display);
    // Two side-by-side RandR monitors; the screen's output goes to the left one, so the server's own
    // whole-screen monitor gives way.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->noutput, 1);
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    const char* const names[] = {"DRIVANE-LEFT", "DRIVANE-RIGHT"};
    for (int half = 0; half < 2; ++half) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 1 - half);
        monitor->name = XInternAtom(display, names[half], False);
        monitor->x = half * kWidth / 2;
        monitor->width = kWidth / 2;
        monitor->height = kHeight;
        monitor->mwidth = 40;
        monitor->mheight = 60;
        if (half == 0) {
            monitor->outputs[0] = output;
        }
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XSync(display, False);

    MakeWindow("DESKTOP", "conky", "Conky", 0, 0, kWidth / 2 - 10, kHeight, true);  // most of the left
    MakeWindow("DESKTOP", "pcmanfm", "Pcmanfm", kWidth / 2, 0, kWidth / 2, kHeight, true);
    const std::vector<DesktopWindow> found = FindDesktopWindows(server_->Display());
    for (const char* name : names) {
        XRRDeleteMonitor(display, root, XInternAtom(display, name, False));
    }
    XSync(display, False);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].instance, "pcmanfm");
}

TEST_F(DesktopWindows, NoneOnADisplayThatCannotBeOpened) {
    EXPECT_TRUE(FindDesktopWindows(":4999").empty());
}

// Under a desktop window of a program Drivane cannot hand a picture, the change is refused and said once,
// and the root (hidden anyway) is left as it was.
TEST_F(DesktopWindows, HideTheRootFromARefresh) {
    MakeWindow("DESKTOP", "spacefm", "Spacefm", 0, 0, kWidth, kHeight, true);
    test::TempHome home;
    test::ScopedEnvironment environment;
    environment.Set("DISPLAY", server_->Display());
    const std::string bitmap = home.file("a.bmp");
    test::SaveBitmap(QImage(4, 4, QImage::Format_RGB32), bitmap);
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));

    EXPECT_FALSE(wallpaper->RefreshDesktopWallpaper());
    EXPECT_EQ(
        wallpaper->TakeFailureReport(),
        "Cannot show the wallpaper on this desktop (x11-root, an X session, DISPLAY=" + server_->Display() +
            "): the desktop window of Spacefm covers the root window, and Drivane has no way to hand "
            "Spacefm a picture");
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x_.get(), DefaultRootWindow(x_.get()), XInternAtom(x_.get(), "_XROOTPMAP_ID", False),
                       0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
    EXPECT_EQ(items, 0u) << "the root got a background";
    if (data != nullptr) {
        XFree(data);
    }
}

}  // namespace
}  // namespace drivane
