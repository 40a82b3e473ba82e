#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace drivane::test {

// What the window manager and the user see of one client window (read with Xlib, kept apart from Qt and
// GoogleTest, whose names clash with Xlib's macros).
struct XWindowFacts {
    unsigned long id = 0;
    std::string name;  // _NET_WM_NAME, else WM_NAME
    int wmState = -1;  // WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 when the property is absent
    std::vector<std::string> netWmState;      // the atoms of _NET_WM_STATE by name
    bool overrideRedirect = false;            // placed by its client, not the window manager (popups)
    bool viewable = false;                    // mapped and all its ancestors mapped
    int x = 0, y = 0, width = 0, height = 0;  // on the screen

    bool HasNetState(const std::string& atom) const;
};

// The top-level windows (WM_CLASS instance `resName`, _NET_WM_PID `pid` when pid > 0) whose title starts
// with `titlePrefix`, managed or not.
std::vector<XWindowFacts> WindowsTitled(const std::string& display, const std::string& resName, pid_t pid,
                                        const std::string& titlePrefix);

// Asks the window manager to close `window` as a taskbar's close command does (_NET_CLOSE_WINDOW); the
// manager sends the window's client the same request as its close box. Whether the request was sent.
bool RequestClose(const std::string& display, unsigned long window);

// The window that owns the selection `atom` (such as _NET_SYSTEM_TRAY_S0), 0 for none or no display.
unsigned long SelectionOwner(const std::string& display, const std::string& atom);

// The colour (0xRRGGBB) the screen shows at x, y (the desktop's background where no window covers it);
// nothing when the display cannot be read.
std::optional<unsigned long> ScreenPixel(const std::string& display, int x, int y);

// Whether the root window has the property `atom` (a window manager sets _NET_SUPPORTING_WM_CHECK).
bool RootHasProperty(const std::string& display, const std::string& atom);

// Windows with WM_CLASS instance `resName` that another client has reparented into a window of its own (one
// with a WM_CLASS of another name; a window manager's frames have none): the icons a tray has embedded.
std::vector<XWindowFacts> EmbeddedWindows(const std::string& display, const std::string& resName);

}  // namespace drivane::test
