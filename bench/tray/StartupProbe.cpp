// Start-up to the window shown, as a user sees it: from the exec of a program until the X server reports a
// top-level window of that process mapped and viewable. Prints the seconds, then ends the program and prints
// the processor time it used (user + system), which a machine busy with other work inflates less.
//
//   bench_startup_probe <program> [arguments...]
//
// Watches the root window's children itself (SubstructureNotify), so it needs no window manager; a window
// counts when its _NET_WM_PID names the started process, it is not override-redirect (menus, tooltips) and it
// is larger than a tray icon, which a tray may map on its own behalf.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 20000;
constexpr int kSmallestWindow = 32;  // pixels; tray icons are 16-24

long WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = *reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as long
        }
        XFree(data);
    }
    return pid;
}

// Whether `window`, just mapped, is the program's shown window.
bool IsShownWindowOf(Display* display, Window window, pid_t pid, Atom pidAtom) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;  // gone again
    }
    return attributes.map_state == IsViewable && attributes.override_redirect == False &&
           attributes.width >= kSmallestWindow && attributes.height >= kSmallestWindow &&
           WindowPid(display, window, pidAtom) == pid;
}

// Waits for the window; the elapsed time since `start`, or nothing when none came in time.
std::optional<double> WaitForWindow(Display* display, pid_t pid,
                                    std::chrono::steady_clock::time_point start) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const auto deadline = start + std::chrono::milliseconds(kTimeoutMs);
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && IsShownWindowOf(display, event.xmap.window, pid, pidAtom)) {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    // Listening before the exec, so that no map can come first.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (const int error = posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ); error != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    const std::optional<double> seconds = WaitForWindow(display, pid, start);
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double processorSeconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    XCloseDisplay(display);
    if (!seconds) {
        std::fprintf(stderr, "%s showed no window within %d ms\n", argv[1], kTimeoutMs);
        return 1;
    }
    std::printf("%.4f %.4f\n", *seconds, processorSeconds);
    return 0;
}
