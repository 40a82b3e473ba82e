/*
 * Opens its own connection to an X display and walks the whole window tree from the root, counting
 * matching windows by class name.
 */
#include "tray/XWindowTree.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace drivane::test {

int EmbeddedWindowsNamed(const std::string& display, const std::string& resName) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return -1;
    }
    const Window root = DefaultRootWindow(x);
    int found = 0;
    std::function<void(Window)> walk = [&](Window window) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, window, &rootReturn, &parent, &children, &count) == 0) {
            return;
        }
        XClassHint hint{};
        // Direct children of the root do not count but are still searched, so an icon's window is
        // found inside a tray's window.
        if (window != root && parent != root && XGetClassHint(x, window, &hint) != 0) {
            found += hint.res_name != nullptr && resName == hint.res_name ? 1 : 0;
            // XGetClassHint allocates both strings and leaves freeing them to the caller.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        for (unsigned int i = 0; i < count; ++i) {
            walk(children[i]);
        }
        if (children != nullptr) {
            XFree(children);
        }
    };
    walk(root);
    XCloseDisplay(x);
    return found;
}

}  // namespace drivane::test
