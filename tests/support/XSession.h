#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/Process.h"

namespace drivane::test {

// What a test's private X session holds besides the server.
struct SessionOptions {
    // openbox as the window manager: it maps, minimises and restores windows the way users see it.
    bool windowManager = true;
    // trayer as the system tray.
    bool tray = false;
    std::string screen = "1024x768x24";
    // The X server and its own arguments in place of Xvfb with `screen` (e.g. Xorg with a configuration of
    // its own); it must take -displayfd.
    std::vector<std::string> server;
    // Extra variables for the session's programs (a throwaway HOME, say).
    std::map<std::string, std::string> environment;
};

// A private X session for one test: Xvfb on a display number it picks itself (-displayfd, so tests running
// side by side never share one), kept from resetting when its last client leaves (-noreset keeps the root
// window's background), with a real window manager and tray when asked. Everything stops with the object.
class XSession {
public:
    explicit XSession(SessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Whether the whole session came up; otherwise Failure() says what is missing (a reason to skip).
    bool Started() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    // ":N"
    const std::string& Display() const { return display_; }
    // The session's variables for a program started in it: DISPLAY and the options' environment, with the
    // outer session's Wayland display and desktop name removed.
    std::map<std::string, std::string> Environment() const;
    // Ends the server at once, as a crash would (SIGKILL): its lock file stays as it is, and nothing listens
    // on the display any more.
    void KillServer();

private:
    bool StartServer(const SessionOptions& options);
    bool StartWindowManager();
    bool StartTray();

    std::map<std::string, std::string> environment_;
    std::string display_;
    std::string failure_;
    ChildProcess server_;
    ChildProcess windowManager_;
    ChildProcess tray_;
};

}  // namespace drivane::test
