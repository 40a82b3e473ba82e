#include "wallpaper/desktop/X11Connection.h"

#include <algorithm>
#include <vector>

namespace drivane {

namespace {

// The connections open now, and the handlers that were in place before the first of them.
struct Handlers {
    std::vector<X11Connection*> open;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIOError = nullptr;
};

Handlers& Installed() {
    static Handlers handlers;
    return handlers;
}

}  // namespace

X11Connection* X11Connection::Find(Display* display) {
    for (X11Connection* connection : Installed().open) {
        if (connection->display_ == display) {
            return connection;
        }
    }
    return nullptr;
}

int X11Connection::OnError(Display* display, XErrorEvent* error) {
    if (X11Connection* connection = Find(display)) {
        ++connection->errors_;
        return 0;
    }
    const XErrorHandler previous = Installed().previousError;
    return previous != nullptr ? previous(display, error) : 0;
}

int X11Connection::OnIOError(Display* display) {
    if (X11Connection* connection = Find(display)) {
        connection->lost_ = true;
        return 0;  // then Xlib calls the connection's exit handler, which returns too
    }
    const XIOErrorHandler previous = Installed().previousIOError;
    return previous != nullptr ? previous(display) : 0;
}

void X11Connection::OnIOErrorExit(Display*, void* connection) {
    // Returning instead of exiting leaves the connection dead: Xlib sends nothing more on it, and every call
    // that waits for the server returns at once (libX11 1.7 and later).
    static_cast<X11Connection*>(connection)->lost_ = true;
}

std::unique_ptr<X11Connection> X11Connection::Open() {
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : display_(display) {
    Handlers& handlers = Installed();
    if (handlers.open.empty()) {
        handlers.previousError = XSetErrorHandler(&OnError);
        handlers.previousIOError = XSetIOErrorHandler(&OnIOError);
    }
    handlers.open.push_back(this);
    XSetIOErrorExitHandler(display_, &OnIOErrorExit, this);
}

X11Connection::~X11Connection() {
    // Errors of requests still unanswered come in while the connection closes: they are this connection's.
    XCloseDisplay(display_);
    Handlers& handlers = Installed();
    handlers.open.erase(std::find(handlers.open.begin(), handlers.open.end(), this));
    if (handlers.open.empty()) {
        XSetErrorHandler(handlers.previousError);
        XSetIOErrorHandler(handlers.previousIOError);
    }
}

bool X11Connection::Failed() {
    if (!lost_) {
        XSync(display_, False);
    }
    const bool failed = errors_ != 0 || lost_;
    errors_ = 0;
    return failed;
}

}  // namespace drivane
