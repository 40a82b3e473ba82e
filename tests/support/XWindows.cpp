/*
 * Inspects an X display from outside, as a separate client. Each public query opens its own
 * connection and closes it on return, so no connection is shared between calls. The window
 * searches walk the tree from the root, filter by class, and describe the matches through Facts.
 * Windows can vanish between two requests, so X errors are ignored and a failed request shows up
 * as an empty or default answer. A display that cannot be opened gives the same kind of answer.
 */
#include "support/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace drivane::test {

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

// Windows come and go while a test looks at them; Xlib's default handler would end the test program at
// the first query of a window that has just gone.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores this value; the failing call still reports failure to its caller, which is what
    // the helpers below test.
    return 0;
}

DisplayPtr Open(const std::string& display) {
    // The handler is global to the process, not tied to a connection, so it stays in place after
    // this one closes.
    XSetErrorHandler(IgnoreErrors);
    return DisplayPtr(XOpenDisplay(display.c_str()), XCloseDisplay);
}

// The property's items (of 8, 16 or 32 bits as Xlib hands them: 32-bit items come as longs).
template <typename Item>
std::vector<Item> Property(Display* x, Window window, const char* name, Atom type) {
    std::vector<Item> items;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // With only-if-exists set, a name that nobody has interned gives None. No window can have such
    // a property, so there is nothing to ask for.
    const Atom atom = XInternAtom(x, name, True);
    // The length counts 32-bit units: 1 << 16 of them is 256 KiB, and a longer value is cut there.
    if (atom == None || XGetWindowProperty(x, window, atom, 0, 1 << 16, False, type, &actualType, &format,
                                           &count, &after, &data) != Success) {
        return items;
    }
    // An absent property succeeds with type None. One of a type other than the requested one
    // succeeds with a count of 0, so it gives an empty list as well.
    if (data != nullptr && actualType != None) {
        const auto* first = reinterpret_cast<const Item*>(data);
        // Item has to suit the property's format, char for 8 bits and long for 32, or the values
        // come out wrong.
        items.assign(first, first + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

std::string ClassName(Display* x, Window window) {
    XClassHint hint{};
    // Fails when the window has no WM_CLASS or has gone; callers see an empty name.
    if (XGetClassHint(x, window, &hint) == 0) {
        return {};
    }
    std::string name = hint.res_name != nullptr ? hint.res_name : "";
    // Xlib allocates both strings for the caller, so the unused class is freed too.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

// ClassName returns an empty string both for a missing WM_CLASS and for an empty instance name.
// EmbeddedWindows needs to tell these apart.
bool HasClass(Display* x, Window window) {
    XClassHint hint{};
    if (XGetClassHint(x, window, &hint) == 0) {
        return false;
    }
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

std::string Title(Display* x, Window window) {
    const auto utf8 = Property<char>(x, window, "_NET_WM_NAME", XInternAtom(x, "UTF8_STRING", False));
    if (!utf8.empty()) {
        return std::string(utf8.begin(), utf8.end());
    }
    // Older title property, accepted in whatever type it has; its bytes are passed on without
    // conversion.
    const auto latin1 = Property<char>(x, window, "WM_NAME", AnyPropertyType);
    return std::string(latin1.begin(), latin1.end());
}

XWindowFacts Facts(Display* x, Window window) {
    XWindowFacts facts;
    facts.id = window;
    facts.name = Title(x, window);
    // The property's type is the atom of the same name. Its first item is the state.
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    const auto state = Property<long>(x, window, "WM_STATE", wmState);
    facts.wmState = state.empty() ? -1 : static_cast<int>(state.front());
    for (const long atom : Property<long>(x, window, "_NET_WM_STATE", XA_ATOM)) {
        if (char* name = XGetAtomName(x, static_cast<Atom>(atom))) {
            facts.netWmState.emplace_back(name);
            XFree(name);
        }
    }
    XWindowAttributes attributes{};
    // If the window has gone by now, the position and size stay 0 and `viewable` stays false.
    if (XGetWindowAttributes(x, window, &attributes) != 0) {
        facts.viewable = attributes.map_state == IsViewable;
        facts.overrideRedirect = attributes.override_redirect != 0;
        Window child = 0;
        // The attributes give a position relative to the parent, which for a managed window is
        // often a frame. Translating the window's own origin gives root coordinates: at 4, 24
        // inside a borderless frame at 100, 50 it is 104, 74.
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &facts.x, &facts.y, &child);
        facts.width = attributes.width;
        facts.height = attributes.height;
    }
    return facts;
}

// Visits a window before its children and passes the parent along, which saves the visitor a
// query. A window that has gone is skipped with its subtree.
void Walk(Display* x, Window window, const std::function<void(Window, Window parent)>& visit) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    visit(window, parent);
    for (unsigned int i = 0; i < count; ++i) {
        Walk(x, children[i], visit);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

// Gives 0 for the root, which has no parent, and for a window that has gone; either ends a climb
// up the tree.
Window Parent(Display* x, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    // The query hands over a child list even though just the parent is wanted.
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

}  // namespace

bool XWindowFacts::HasNetState(const std::string& atom) const {
    return std::find(netWmState.begin(), netWmState.end(), atom) != netWmState.end();
}

std::vector<XWindowFacts> WindowsTitled(const std::string& display, const std::string& resName, pid_t pid,
                                        const std::string& titlePrefix) {
    std::vector<XWindowFacts> found;
    const DisplayPtr x = Open(display);
    if (!x) {
        return found;
    }
    // The whole tree is searched because a window manager may have moved a client's window into a
    // frame, where it is no longer a direct child of the root.
    Walk(x.get(), DefaultRootWindow(x.get()), [&](Window window, Window) {
        if (ClassName(x.get(), window) != resName) {
            return;
        }
        if (pid > 0) {
            const auto owner = Property<long>(x.get(), window, "_NET_WM_PID", XA_CARDINAL);
            // A window without _NET_WM_PID does not match once a pid is asked for.
            if (owner.empty() || owner.front() != pid) {
                return;
            }
        }
        XWindowFacts facts = Facts(x.get(), window);
        // rfind from position 0 can match only at the start, so this is a prefix test; an empty
        // prefix accepts any title.
        if (facts.name.rfind(titlePrefix, 0) == 0) {
            found.push_back(std::move(facts));
        }
    });
    return found;
}

bool RequestClose(const std::string& display, unsigned long window) {
    const DisplayPtr x = Open(display);
    if (!x) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.get(), "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // source indication: a pager or taskbar, as the user's own command
    // The message is about `window` but is sent to the root with these two masks, which is how it
    // reaches the window manager. A nonzero result means it was sent, not that the window will
    // close.
    const Status sent = XSendEvent(x.get(), DefaultRootWindow(x.get()), False,
                                   SubstructureNotifyMask | SubstructureRedirectMask, &event);
    // Waits until the server has handled the message before the connection closes.
    XSync(x.get(), False);
    return sent != 0;
}

unsigned long SelectionOwner(const std::string& display, const std::string& atom) {
    const DisplayPtr x = Open(display);
    return x ? XGetSelectionOwner(x.get(), XInternAtom(x.get(), atom.c_str(), False)) : 0;
}

bool RootHasProperty(const std::string& display, const std::string& atom) {
    const DisplayPtr x = Open(display);
    // Read as char whatever the format is: the items may be meaningless, but here it matters only
    // whether there are some.
    return x && !Property<char>(x.get(), DefaultRootWindow(x.get()), atom.c_str(), AnyPropertyType).empty();
}

std::vector<XWindowFacts> EmbeddedWindows(const std::string& display, const std::string& resName) {
    std::vector<XWindowFacts> found;
    const DisplayPtr x = Open(display);
    if (!x) {
        return found;
    }
    const Window root = DefaultRootWindow(x.get());
    Walk(x.get(), root, [&](Window window, Window parent) {
        if (window == root || ClassName(x.get(), window) != resName) {
            return;
        }
        // Climbs from the parent towards the root, looking for an ancestor with a WM_CLASS of
        // another name. An icon inside a window of class "trayer" is found; a window inside a
        // frame without WM_CLASS climbs on to the root and is left out.
        for (Window up = parent; up != 0 && up != root; up = Parent(x.get(), up)) {
            if (HasClass(x.get(), up) && ClassName(x.get(), up) != resName) {
                found.push_back(Facts(x.get(), window));
                // Stops at the first such ancestor, so a window is listed once.
                return;
            }
        }
    });
    return found;
}

std::optional<unsigned long> ScreenPixel(const std::string& display, int x, int y) {
    const DisplayPtr x11 = Open(display);
    if (!x11) {
        return std::nullopt;
    }
    // Reads a single pixel. A point outside the screen is an X error, which the handler swallows,
    // and the null image becomes "nothing".
    XImage* image = XGetImage(x11.get(), DefaultRootWindow(x11.get()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;  // depth 24: 0xRRGGBB
    XDestroyImage(image);
    return pixel;
}

}  // namespace drivane::test
