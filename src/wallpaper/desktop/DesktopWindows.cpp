#include "wallpaper/desktop/DesktopWindows.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

// Xlib last: it defines macros (None, Bool, Status) that clash with other headers' names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace drivane {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct XFreer {
    void operator()(void* data) const { XFree(data); }
};

// Xlib's default error handler ends the process. A window may vanish between listing it and reading its
// properties; that error only means the window is gone, so errors are ignored while the windows are read.
class IgnoredErrors {
public:
    IgnoredErrors() : previous_(XSetErrorHandler(&Ignore)) {}
    ~IgnoredErrors() { XSetErrorHandler(previous_); }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous_;
};

struct Rectangle {
    long x, y, width, height;
    bool Contains(const Rectangle& other) const {
        return x <= other.x && y <= other.y && x + width >= other.x + other.width &&
               y + height >= other.y + other.height;
    }
};

// The 32-bit items of a window property of `type`, empty when it has none.
std::vector<unsigned long> LongProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count,
                           &after, &data) != Success) {
        return {};
    }
    const std::unique_ptr<unsigned char, XFreer> owned(data);
    if (actualType != type || format != 32 || data == nullptr) {
        return {};
    }
    // Xlib hands format-32 items as longs, whatever the size of a long.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    return std::vector<unsigned long>(items, items + count);
}

// Monitors as RandR 1.5 reports them; the whole root when it reports none.
std::vector<Rectangle> Monitors(Display* display, Window root) {
    std::vector<Rectangle> monitors;
    int count = 0;
    if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count)) {
        for (int i = 0; i < count; ++i) {
            monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
        }
        XRRFreeMonitors(info);
    }
    if (monitors.empty()) {
        const int screen = DefaultScreen(display);
        monitors.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
    }
    return monitors;
}

// The windows a desktop window can be: the root's children (no window manager, or one that does not
// reparent), and the clients a window manager lists (a reparenting one puts them in frames of its own).
std::vector<Window> Candidates(Display* display, Window root) {
    std::set<Window> windows;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 && children != nullptr) {
        windows.insert(children, children + count);
        XFree(children);
    }
    for (const unsigned long client :
         LongProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW)) {
        windows.insert(client);
    }
    return std::vector<Window>(windows.begin(), windows.end());
}

// The name the kernel gives process `pid` (at most 15 characters, as in "ps").
std::string ProgramOf(unsigned long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::vector<DesktopWindow> FindDesktopWindows(const std::string& display) {
    std::vector<DesktopWindow> found;
    const std::unique_ptr<Display, DisplayCloser> x(XOpenDisplay(display.c_str()));
    if (!x) {
        return found;
    }
    const IgnoredErrors ignored;
    const Window root = DefaultRootWindow(x.get());
    const Atom windowType = XInternAtom(x.get(), "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopType = XInternAtom(x.get(), "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom pidAtom = XInternAtom(x.get(), "_NET_WM_PID", False);
    const std::vector<Rectangle> monitors = Monitors(x.get(), root);

    for (const Window window : Candidates(x.get(), root)) {
        const std::vector<unsigned long> types = LongProperty(x.get(), window, windowType, XA_ATOM);
        if (std::find(types.begin(), types.end(), desktopType) == types.end()) {
            continue;
        }
        XWindowAttributes attributes{};
        int x0 = 0;
        int y0 = 0;
        Window child = 0;
        if (XGetWindowAttributes(x.get(), window, &attributes) == 0 || attributes.map_state != IsViewable ||
            XTranslateCoordinates(x.get(), window, root, 0, 0, &x0, &y0, &child) == 0) {
            continue;
        }
        const Rectangle area{x0, y0, attributes.width, attributes.height};
        if (std::none_of(monitors.begin(), monitors.end(),
                         [&](const Rectangle& monitor) { return area.Contains(monitor); })) {
            continue;
        }
        DesktopWindow desktop;
        XClassHint hint{};
        if (XGetClassHint(x.get(), window, &hint) != 0) {
            desktop.instance = hint.res_name != nullptr ? hint.res_name : "";
            desktop.className = hint.res_class != nullptr ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (const std::vector<unsigned long> pid = LongProperty(x.get(), window, pidAtom, XA_CARDINAL);
            !pid.empty()) {
            desktop.program = ProgramOf(pid.front());
        }
        found.push_back(std::move(desktop));
    }
    return found;
}

}  // namespace drivane
