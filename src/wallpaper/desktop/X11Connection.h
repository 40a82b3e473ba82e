#pragma once

#include <memory>

// Xlib's types only: its macros (None, Bool, Status) clash with Qt's names, so Qt's headers must come first
// wherever both are used.
#include <X11/Xlib.h>

namespace drivane {

// A connection of Drivane's own to the display of DISPLAY, on which neither a refused request nor a lost
// connection ends the program. Xlib hands protocol errors to one process-wide handler whose default prints
// the error and exits, and on a broken connection calls an I/O error handler and then exits the process;
// here both are only noted, for the connection they happened on, and the work on it fails instead.
// Connections of others in the process (Qt's own) keep the handlers they had. For the GUI thread only.
class X11Connection {
public:
    // Null when there is no X server to connect to.
    static std::unique_ptr<X11Connection> Open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }

    // Waits until the server has answered every request so far; whether any of them failed since the last
    // call, or the connection is lost.
    bool Failed();
    // Whether the connection to the server broke.
    bool Lost() const { return lost_; }

private:
    explicit X11Connection(Display* display);

    static int OnError(Display* display, XErrorEvent* error);
    static int OnIOError(Display* display);
    static void OnIOErrorExit(Display* display, void* connection);
    static X11Connection* Find(Display* display);

    Display* display_;
    int errors_ = 0;
    bool lost_ = false;
};

}  // namespace drivane
