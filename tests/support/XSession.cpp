/*
 * Brings up a private X server, then a window manager and a tray when asked. The server comes
 * first because the others need the display number it reports, which Environment passes on to
 * them. A step that fails leaves its reason in failure_, which is also what Started() tests, and
 * the constructor goes no further. Programs already started keep running until the destructor
 * stops them.
 */
#include "support/XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "support/XWindows.h"

namespace drivane::test {

// The variables are moved out of `options` here, so later steps must take them from environment_.
XSession::XSession(SessionOptions options) : environment_(std::move(options.environment)) {
    if (!StartServer(options)) {
        return;
    }
    if (options.windowManager && !StartWindowManager()) {
        return;
    }
    if (options.tray) {
        // The result can be dropped: StartTray leaves its reason in failure_.
        StartTray();
    }
}

XSession::~XSession() {
    // The clients first, so that none of them sees its server vanish.
    tray_.Stop();
    windowManager_.Stop();
    server_.Stop();
}

void XSession::KillServer() {
    server_.Kill(SIGKILL);
    // Waits until the server is reaped, so that it has really gone when this returns; display_
    // keeps its value.
    server_.WaitFor(std::chrono::seconds(5));
}

std::map<std::string, std::string> XSession::Environment() const {
    std::map<std::string, std::string> environment = environment_;
    // Set after the copy, so the session's own display wins over a DISPLAY given in the options.
    // The empty values below tell ChildProcess to remove those variables.
    environment["DISPLAY"] = display_;
    // Nothing of an outer desktop session: no Wayland display, no desktop name, no session bus.
    environment["WAYLAND_DISPLAY"] = "";
    environment["XDG_CURRENT_DESKTOP"] = "";
    environment["DBUS_SESSION_BUS_ADDRESS"] = "";
    return environment;
}

bool XSession::StartServer(const SessionOptions& session) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs; the server gets its copy through
    // passFd.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the X server";
        return false;
    }
    ChildProcess::Options options;
    options.passFd = fds[1];
    // Must match the number given to -displayfd below.
    options.passAs = 9;
    std::vector<std::string> argv = session.server;
    if (argv.empty()) {
        argv = {"Xvfb", "-screen", "0", session.screen};
    }
    const std::string program = argv.front();
    argv.insert(argv.end(), {"-displayfd", "9", "-nolisten", "tcp", "-noreset"});
    server_ = ChildProcess::Start(argv, options);
    // While our write end stayed open, read could not report end of file if the server died
    // without writing.
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // Takes one character at a time up to the newline: "99\n" gives "99", hence display ":99".
    // Each wait lasts at most 10 seconds, and the server's exit ends the loop too.
    while (server_.Running() && poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        // A pid of -1 means the spawn itself failed, as opposed to a server that started and gave
        // no number.
        failure_ = server_.Pid() > 0 ? program + " did not come up"
                                     : program + " cannot be started (is it installed?)";
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool XSession::StartWindowManager() {
    ChildProcess::Options options;
    options.environment = Environment();
    windowManager_ = ChildProcess::Start({"openbox", "--sm-disable"}, options);
    // A window manager announces itself on the root window once it manages the screen.
    if (!Eventually([&] {
            // An early exit ends the wait at once instead of using up the limit; the second
            // Running() check then tells that exit from success.
            return !windowManager_.Running() || RootHasProperty(display_, "_NET_SUPPORTING_WM_CHECK");
        }) ||
        !windowManager_.Running()) {
        failure_ = windowManager_.Pid() > 0 ? "openbox did not take the screen"
                                            : "openbox cannot be started (is it installed?)";
        return false;
    }
    return true;
}

bool XSession::StartTray() {
    ChildProcess::Options options;
    options.environment = Environment();
    // Awaited in the same way as the window manager, with the tray selection as the sign of
    // readiness.
    tray_ = ChildProcess::Start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                 "--width", "60", "--heighttype", "pixel", "--height", "24"},
                                options);
    // A tray owns the selection _NET_SYSTEM_TRAY_S<screen> while it takes icons.
    if (!Eventually(
            [&] { return !tray_.Running() || SelectionOwner(display_, "_NET_SYSTEM_TRAY_S0") != 0; }) ||
        !tray_.Running()) {
        failure_ =
            tray_.Pid() > 0 ? "trayer did not take the tray" : "trayer cannot be started (is it installed?)";
        return false;
    }
    return true;
}

}  // namespace drivane::test
