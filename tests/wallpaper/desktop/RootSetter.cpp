// Sets the X root's background to one plain colour the way a change does (X11RootCanvas), as a process of
// its own, for the tests of several setters at once.
//   x11_root_setter RRGGBB stretch|centre|tile [picture width height [times]]
// Exit status 0 when the root took it (every time), 1 (and the reason on stderr) when not, 2 for wrong
// arguments.
//   x11_root_setter hold SECONDS
// Names a pixmap of its own in _XROOTPMAP_ID and ESETROOT_PMAP_ID as a setter does just before it closes,
// but keeps its connection open for that long: exit status 0 when the connection outlived it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wallpaper/desktop/X11RootCanvas.h"

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int HoldNamedPixmap(int seconds) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Pixmap pixmap = XCreatePixmap(display, root, 4, 4, static_cast<unsigned>(DefaultDepth(display, 0)));
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XSetCloseDownMode(display, RetainPermanent);
    XSync(display, False);
    sleep(static_cast<unsigned>(seconds));
    // A connection cut meanwhile ends the process here, in Xlib's I/O error handler, with status 1.
    XSync(display, False);
    XSetCloseDownMode(display, DestroyAll);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "hold") {
        return HoldNamedPixmap(std::atoi(argv[2]));
    }
    if (argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s RRGGBB stretch|centre|tile [width height [times]]\n", argv[0]);
        return 2;
    }
    const auto colour = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16));
    const std::string how = argv[2];
    const auto placement = how == "tile"     ? drivane::WallpaperPlacement::Tile
                           : how == "centre" ? drivane::WallpaperPlacement::Centre
                                             : drivane::WallpaperPlacement::Stretch;
    const uint32_t width = argc >= 5 ? static_cast<uint32_t>(std::atoi(argv[3])) : 64;
    const uint32_t height = argc >= 5 ? static_cast<uint32_t>(std::atoi(argv[4])) : 48;
    const int times = argc == 6 ? std::atoi(argv[5]) : 1;
    const std::vector<uint32_t> row(width, colour);
    for (int change = 0; change < times; ++change) {
        std::string refusal;
        const auto canvas = drivane::X11RootCanvas::Open(placement, refusal);
        if (!canvas) {
            std::fprintf(stderr, "%s\n", refusal.c_str());
            return 1;
        }
        canvas->Begin(width, height);
        for (uint32_t y = 0; y < height; ++y) {
            canvas->Row(y, row.data());
        }
        if (!canvas->Publish()) {
            std::fprintf(stderr, "not shown: %s\n", canvas->Failure().c_str());
            return 1;
        }
    }
    return 0;
}
