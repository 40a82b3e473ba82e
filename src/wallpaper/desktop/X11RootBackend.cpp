// Qt's headers come before Xlib's: Xlib defines macros (None, Bool, Status) that clash with Qt's names.
#include <QImage>
#include <QRect>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "wallpaper/convert/BmpRowReader.h"
#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

namespace {

// Pixels converted per XPutImage call: bounds the client-side buffer whatever the picture's size.
constexpr int kStripPixels = 64 * 1024;

// Reads the bitmap a row at a time with the converter's own BMP reader, which takes every kind of BMP the
// converter writes and holds one row: Qt's image reader refuses pictures past its allocation limit (128 MB
// by default, an 8-bit 6000 x 6000 BMP once expanded) and would hold the whole file. When the picture is at
// least twice `atLeast` in both directions, blocks of k x k pixels are averaged while reading (the area
// average a smooth downscale computes anyway), so a photo stretched onto a screen never exists in memory at
// full size. Gives a null image when the file cannot be read.
QImage LoadBitmap(const std::string& path, QSize atLeast) {
    convert::BmpRowReader reader;
    if (!reader.Open(path) || reader.width() > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        reader.height() > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int width = static_cast<int>(reader.width());
    const int height = static_cast<int>(reader.height());
    const int k = atLeast.isValid() && atLeast.width() > 0 && atLeast.height() > 0
                      ? std::max(1, std::min(width / atLeast.width(), height / atLeast.height()))
                      : 1;
    const int outWidth = (width + k - 1) / k;
    const int outHeight = (height + k - 1) / k;
    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(outWidth) * 3);
    for (int outY = 0; outY < outHeight; ++outY) {
        std::fill(sums.begin(), sums.end(), 0);
        const int firstRow = outY * k;
        const int rows = std::min(k, height - firstRow);
        for (int y = firstRow; y < firstRow + rows; ++y) {
            if (!reader.ReadRow(static_cast<std::uint32_t>(y), row.data())) {
                return {};
            }
            const std::uint32_t* in = row.data();
            std::uint64_t* sum = sums.data();
            for (int x = 0; x < width; sum += 3) {
                for (const int blockEnd = std::min(width, x + k); x < blockEnd; ++x, ++in) {
                    sum[0] += *in & 0xFF;
                    sum[1] += *in >> 8 & 0xFF;
                    sum[2] += *in >> 16 & 0xFF;
                }
            }
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(outY));
        for (int x = 0; x < outWidth; ++x) {
            const auto count =
                static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(std::min(k, width - x * k));
            const std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 3];
            out[x] = qRgb(static_cast<int>(sum[2] / count), static_cast<int>(sum[1] / count),
                          static_cast<int>(sum[0] / count));
        }
    }
    return image;
}

// Xlib hands protocol errors to one process-wide handler whose default prints the error and exits. While a
// change talks to the server, errors are counted instead, so a refusing server (or the stale pixmap id of
// a background whose owner is gone) only makes this change fail.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display), previous_(XSetErrorHandler(&Count)) {
        errors_ = 0;
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has answered every request so far; whether any failed since the last call.
    bool Failed() {
        XSync(display_, False);
        const bool failed = errors_ != 0;
        errors_ = 0;
        return failed;
    }

private:
    static int Count(Display*, XErrorEvent*) {
        ++errors_;
        return 0;
    }
    static inline int errors_ = 0;
    Display* display_;
    XErrorHandler previous_;
};

class Connection {
public:
    Connection() : display_(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

// Turns 8-bit RGB into the pixel values of a TrueColor visual, by its channel masks.
class PixelFormat {
public:
    PixelFormat(const Visual& visual, int depth)
        : red_(ChannelOf(visual.red_mask)),
          green_(ChannelOf(visual.green_mask)),
          blue_(ChannelOf(visual.blue_mask)) {
        const std::uint64_t depthMask = depth >= 32 ? 0xffffffffu : ((std::uint64_t{1} << depth) - 1);
        // On a depth-32 visual the bits outside the colour masks are alpha: opaque.
        fixed_ =
            static_cast<std::uint32_t>(depthMask & ~(visual.red_mask | visual.green_mask | visual.blue_mask));
    }

    std::uint32_t operator()(QRgb rgb) const {
        return fixed_ | red_.Place(qRed(rgb)) | green_.Place(qGreen(rgb)) | blue_.Place(qBlue(rgb));
    }

private:
    struct Channel {
        int shift = 0;
        int bits = 0;
        std::uint32_t Place(int value) const {
            const auto v = static_cast<std::uint32_t>(value);
            const std::uint32_t scaled = bits >= 8 ? v << (bits - 8) : v >> (8 - bits);
            return scaled << shift;
        }
    };
    static Channel ChannelOf(unsigned long mask) {
        const auto m = static_cast<std::uint32_t>(mask);
        if (m == 0) {
            return {};
        }
        return {std::countr_zero(m), std::popcount(m)};
    }

    Channel red_;
    Channel green_;
    Channel blue_;
    std::uint32_t fixed_ = 0;
};

struct RootScreen {
    Display* display;
    Window root;
    int width;
    int height;
    int depth;
    Visual* visual;
};

// Copies `source` (a part of `picture`) to (x, y) of `target`, converting a strip of rows at a time.
void PutPicture(const RootScreen& screen, Drawable target, GC gc, const PixelFormat& format,
                const QImage& picture, const QRect& source, int x, int y) {
    if (source.isEmpty()) {
        return;
    }
    const int width = source.width();
    const int rowsPerStrip = std::clamp(kStripPixels / width, 1, source.height());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(rowsPerStrip));

    XImage strip{};
    strip.width = width;
    strip.height = rowsPerStrip;
    strip.format = ZPixmap;
    strip.data = reinterpret_cast<char*>(pixels.data());
    // Pixels are written in this machine's byte order; Xlib swaps them when the server's differs.
    strip.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    strip.bitmap_unit = 32;
    strip.bitmap_bit_order = strip.byte_order;
    strip.bitmap_pad = 32;
    strip.depth = screen.depth;
    strip.bytes_per_line = width * 4;
    strip.bits_per_pixel = 32;
    strip.red_mask = screen.visual->red_mask;
    strip.green_mask = screen.visual->green_mask;
    strip.blue_mask = screen.visual->blue_mask;
    if (XInitImage(&strip) == 0) {
        return;
    }

    for (int row = 0; row < source.height(); row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, source.height() - row);
        for (int r = 0; r < rows; ++r) {
            const auto* line =
                reinterpret_cast<const QRgb*>(picture.constScanLine(source.y() + row + r)) + source.x();
            std::uint32_t* out =
                pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
            for (int c = 0; c < width; ++c) {
                out[c] = format(line[c]);
            }
        }
        XPutImage(screen.display, target, gc, &strip, 0, 0, x, y + row, static_cast<unsigned>(width),
                  static_cast<unsigned>(rows));
    }
}

// The monitors' areas on the root window (RandR 1.5 monitors), clipped to it; the whole root when the
// server cannot tell.
std::vector<QRect> MonitorAreas(const RootScreen& screen) {
    const QRect rootArea(0, 0, screen.width, screen.height);
    std::vector<QRect> areas;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XRRQueryExtension(screen.display, &eventBase, &errorBase) &&
        XRRQueryVersion(screen.display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(screen.display, screen.root, True, &count);
        for (int i = 0; i < count; ++i) {
            const QRect area =
                QRect(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height) & rootArea;
            if (!area.isEmpty()) {
                areas.push_back(area);
            }
        }
        if (monitors != nullptr) {
            XRRFreeMonitors(monitors);
        }
    }
    if (areas.empty()) {
        areas.push_back(rootArea);
    }
    return areas;
}

void DrawTiled(const RootScreen& screen, Pixmap canvas, GC gc, const PixelFormat& format,
               const QImage& picture) {
    // Only the part that fits on the root is ever seen, so a larger picture is not sent whole.
    const int width = std::min(picture.width(), screen.width);
    const int height = std::min(picture.height(), screen.height);
    const Pixmap tile = XCreatePixmap(screen.display, screen.root, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), static_cast<unsigned>(screen.depth));
    PutPicture(screen, tile, gc, format, picture, QRect(0, 0, width, height), 0, 0);
    // The server repeats the tile itself, counted from the tile-stipple origin: the root's top-left corner.
    XSetTile(screen.display, gc, tile);
    XSetTSOrigin(screen.display, gc, 0, 0);
    XSetFillStyle(screen.display, gc, FillTiled);
    XFillRectangle(screen.display, canvas, gc, 0, 0, static_cast<unsigned>(screen.width),
                   static_cast<unsigned>(screen.height));
    XSetFillStyle(screen.display, gc, FillSolid);
    XFreePixmap(screen.display, tile);
}

void DrawPerMonitor(const RootScreen& screen, Pixmap canvas, GC gc, const PixelFormat& format,
                    const QImage& picture, WallpaperPlacement placement) {
    XSetForeground(screen.display, gc, format(qRgb(0, 0, 0)));
    XFillRectangle(screen.display, canvas, gc, 0, 0, static_cast<unsigned>(screen.width),
                   static_cast<unsigned>(screen.height));
    QImage scaled;  // monitors often share a size; scale once for them
    for (const QRect& area : MonitorAreas(screen)) {
        if (placement == WallpaperPlacement::Stretch) {
            if (scaled.size() != area.size()) {
                scaled = picture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
            }
            PutPicture(screen, canvas, gc, format, scaled, scaled.rect(), area.x(), area.y());
        } else {
            // A picture larger than the monitor loses equal parts on either side.
            const QRect placed(area.x() + (area.width() - picture.width()) / 2,
                               area.y() + (area.height() - picture.height()) / 2, picture.width(),
                               picture.height());
            const QRect visible = placed & area;
            PutPicture(screen, canvas, gc, format, picture, visible.translated(-placed.topLeft()),
                       visible.x(), visible.y());
        }
    }
}

std::optional<Pixmap> PixmapProperty(Display* display, Window root, Atom name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, name, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success) {
        return std::nullopt;
    }
    std::optional<Pixmap> pixmap;
    if (data != nullptr && type == XA_PIXMAP && format == 32 && items == 1) {
        // Xlib returns format-32 data as an array of long.
        unsigned long id = 0;
        std::memcpy(&id, data, sizeof id);
        pixmap = id;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pixmap;
}

class X11RootBackend final : public DesktopBackend {
public:
    std::string_view Name() const override { return "x11-root"; }

    // An X server is reachable and is the session's display: under Wayland the X server (Xwayland) only
    // hosts X clients and its root window is never shown.
    Detection DetectedBy(const SessionEnvironment& environment) const override {
        return environment.HasX11Display() && !environment.IsWayland() ? Detection::XDisplay
                                                                       : Detection::NotFound;
    }

    bool Apply(WallpaperRequest& request) override {
        // A connection of its own that lives for this change only: at its close the server keeps the
        // background pixmap (RetainPermanent), and the next change frees it by killing this client.
        const Connection connection;
        Display* const display = connection.get();
        if (display == nullptr) {
            return false;
        }
        ErrorTrap trap(display);
        const int number = DefaultScreen(display);
        const RootScreen screen{display,
                                RootWindow(display, number),
                                DisplayWidth(display, number),
                                DisplayHeight(display, number),
                                DefaultDepth(display, number),
                                DefaultVisual(display, number)};
        if (screen.visual->c_class != TrueColor || (screen.depth != 24 && screen.depth != 32)) {
            request.Refuse("the X screen has depth " + std::to_string(screen.depth) +
                           ", and only 24- and 32-bit TrueColor screens can be drawn");
            return false;
        }
        const PixelFormat format(*screen.visual, screen.depth);
        // A stretched picture need not be read at more than about the size of the largest monitor.
        QSize largestMonitor;
        if (request.Placement() == WallpaperPlacement::Stretch) {
            for (const QRect& area : MonitorAreas(screen)) {
                largestMonitor = largestMonitor.expandedTo(area.size());
            }
        }
        const QImage picture = LoadBitmap(request.File(), largestMonitor);
        if (picture.isNull()) {
            return false;
        }

        // Before this connection owns any resource of its own: see FreePreviousBackground.
        FreePreviousBackground(screen, trap);

        const Pixmap canvas =
            XCreatePixmap(display, screen.root, static_cast<unsigned>(screen.width),
                          static_cast<unsigned>(screen.height), static_cast<unsigned>(screen.depth));
        const GC gc = XCreateGC(display, canvas, 0, nullptr);
        if (request.Placement() == WallpaperPlacement::Tile) {
            DrawTiled(screen, canvas, gc, format, picture);
        } else {
            DrawPerMonitor(screen, canvas, gc, format, picture, request.Placement());
        }
        XFreeGC(display, gc);
        if (trap.Failed()) {
            XFreePixmap(display, canvas);
            return false;
        }

        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
            XChangeProperty(display, screen.root, XInternAtom(display, name, False), XA_PIXMAP, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&canvas), 1);
        }
        XSetWindowBackgroundPixmap(display, screen.root, canvas);
        XClearWindow(display, screen.root);
        if (trap.Failed()) {
            XFreePixmap(display, canvas);
            return false;
        }
        XSetCloseDownMode(display, RetainPermanent);
        return !trap.Failed();
    }

private:
    // The root-pixmap convention: a setter that leaves its pixmap behind names it in both _XROOTPMAP_ID
    // and ESETROOT_PMAP_ID; when both name the same pixmap it belongs to such a setter's retained client,
    // and killing that client frees it. Otherwise the pixmap may belong to a live program and stays.
    //
    // The named pixmap may be gone already (its setter exited without retaining it), and the server hands
    // a freed client's id range to the next client: possibly this very connection. KillClient only acts
    // on an id that names an existing resource (a stale one is a Value error, X protocol), so this runs
    // while the connection owns nothing yet and a stale id cannot name one of our own.
    static void FreePreviousBackground(const RootScreen& screen, ErrorTrap& trap) {
        Display* const display = screen.display;
        const std::optional<Pixmap> root =
            PixmapProperty(display, screen.root, XInternAtom(display, "_XROOTPMAP_ID", False));
        const std::optional<Pixmap> esetroot =
            PixmapProperty(display, screen.root, XInternAtom(display, "ESETROOT_PMAP_ID", False));
        if (root && esetroot && *root == *esetroot && *root != 0) {
            XKillClient(display, *root);
        }
        trap.Failed();  // a stale id is refused, which leaves nothing to free
    }
};

}  // namespace

std::unique_ptr<DesktopBackend> MakeX11RootBackend() {
    return std::make_unique<X11RootBackend>();
}

}  // namespace drivane
