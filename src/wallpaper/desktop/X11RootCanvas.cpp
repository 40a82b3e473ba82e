// Qt's headers come before Xlib's: Xlib defines macros (None, Bool, Status) that clash with Qt's names.
#include <QRect>
#include <QRgb>

#include "wallpaper/desktop/X11RootCanvas.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "wallpaper/desktop/StretchedRows.h"

namespace drivane {

namespace {

// Pixels gathered per XPutImage call: bounds the client-side buffer whatever the picture's size.
constexpr int kStripPixels = 64 * 1024;

// Xlib hands protocol errors to one process-wide handler whose default prints the error and exits. While a
// canvas talks to the server, errors are counted instead, so a refusing server (or the stale pixmap id of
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

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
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

// Rows of one rectangle of a drawable, gathered into strips of consecutive rows, each strip sent with one
// XPutImage in the server's pixel format. Rows may come in any order; a row that does not continue the
// strip sends what was gathered first.
class StripWriter {
public:
    // The rectangle's left edge and width on `target`; row y of it goes to target row y + top.
    StripWriter(const RootScreen& screen, const PixelFormat& format, Drawable target, int left, int top,
                int width)
        : screen_(screen),
          format_(format),
          target_(target),
          left_(left),
          top_(top),
          width_(width),
          capacity_(std::max(1, kStripPixels / std::max(1, width))) {}

    // Row `y` of the rectangle: `width` 0x00RRGGBB pixels.
    void Put(int y, const uint32_t* pixels) {
        if (rows_ > 0 && (y != first_ + rows_ || rows_ == capacity_)) {
            Flush();
        }
        if (rows_ == 0) {
            first_ = y;
            strip_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(capacity_));
        }
        std::uint32_t* out =
            strip_.data() + static_cast<std::size_t>(rows_) * static_cast<std::size_t>(width_);
        for (int x = 0; x < width_; ++x) {
            out[x] = format_(pixels[x]);
        }
        ++rows_;
    }

    void Flush() {
        if (rows_ == 0) {
            return;
        }
        XImage strip{};
        strip.width = width_;
        strip.height = rows_;
        strip.format = ZPixmap;
        strip.data = reinterpret_cast<char*>(strip_.data());
        // Pixels are written in this machine's byte order; Xlib swaps them when the server's differs.
        strip.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        strip.bitmap_unit = 32;
        strip.bitmap_bit_order = strip.byte_order;
        strip.bitmap_pad = 32;
        strip.depth = screen_.depth;
        strip.bytes_per_line = width_ * 4;
        strip.bits_per_pixel = 32;
        strip.red_mask = screen_.visual->red_mask;
        strip.green_mask = screen_.visual->green_mask;
        strip.blue_mask = screen_.visual->blue_mask;
        if (XInitImage(&strip) != 0) {
            XPutImage(screen_.display, target_, DefaultGC(screen_.display, DefaultScreen(screen_.display)),
                      &strip, 0, 0, left_, top_ + first_, static_cast<unsigned>(width_),
                      static_cast<unsigned>(rows_));
        }
        rows_ = 0;
    }

    // Gives the strip's memory back once the picture is drawn.
    void Release() {
        Flush();
        std::vector<std::uint32_t>().swap(strip_);
    }

private:
    const RootScreen& screen_;
    const PixelFormat& format_;
    Drawable target_;
    int left_;
    int top_;
    int width_;
    int capacity_;
    std::vector<std::uint32_t> strip_;
    int first_ = 0;
    int rows_ = 0;
};

// A picture stretched to one size, drawn on every monitor of that size: monitors often share one.
struct Stretch {
    QSize size;
    StretchedRows rows;
    std::vector<StripWriter> monitors;
};

// The part of the picture that shows on one monitor when centred there.
struct Centred {
    QRect visible;   // on the root
    int sourceLeft;  // the picture's column at visible.left()
    int sourceTop;   // the picture's row at visible.top()
    StripWriter writer;
};

}  // namespace

struct X11RootCanvas::State {
    std::unique_ptr<Display, DisplayCloser> connection;
    std::optional<ErrorTrap> trap;
    RootScreen screen{};
    std::optional<PixelFormat> format;
    std::vector<QRect> monitors;

    Pixmap canvas = 0;
    Pixmap tile = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
    std::vector<bool> seen;
    int rowsSeen = 0;
    bool begun = false;
    bool failed = false;
    std::optional<bool> complete;

    std::vector<Stretch> stretches;
    std::vector<Centred> centred;
    std::optional<StripWriter> tileWriter;

    ~State() {
        if (connection) {
            if (gc != nullptr) {
                XFreeGC(connection.get(), gc);
            }
            if (tile != 0) {
                XFreePixmap(connection.get(), tile);
            }
        }
    }

    void Fail() {
        failed = true;
        stretches.clear();
        centred.clear();
        tileWriter.reset();
    }

    void BeginDrawing(WallpaperPlacement placement) {
        Display* const display = screen.display;
        canvas = XCreatePixmap(display, screen.root, static_cast<unsigned>(screen.width),
                               static_cast<unsigned>(screen.height), static_cast<unsigned>(screen.depth));
        gc = XCreateGC(display, canvas, 0, nullptr);
        if (placement == WallpaperPlacement::Tile) {
            // Only the part that fits on the root is ever seen, so a larger picture is not kept whole.
            const int tileWidth = std::min(width, screen.width);
            const int tileHeight = std::min(height, screen.height);
            tile = XCreatePixmap(display, screen.root, static_cast<unsigned>(tileWidth),
                                 static_cast<unsigned>(tileHeight), static_cast<unsigned>(screen.depth));
            tileWriter.emplace(screen, *format, tile, 0, 0, tileWidth);
            return;
        }
        XSetForeground(display, gc, (*format)(qRgb(0, 0, 0)));
        XFillRectangle(display, canvas, gc, 0, 0, static_cast<unsigned>(screen.width),
                       static_cast<unsigned>(screen.height));
        for (const QRect& area : monitors) {
            if (placement == WallpaperPlacement::Stretch) {
                auto same = std::find_if(stretches.begin(), stretches.end(),
                                         [&](const Stretch& stretch) { return stretch.size == area.size(); });
                if (same == stretches.end()) {
                    stretches.push_back(
                        Stretch{area.size(), StretchedRows(width, height, area.width(), area.height()), {}});
                    same = std::prev(stretches.end());
                }
                same->monitors.emplace_back(screen, *format, canvas, area.x(), area.y(), area.width());
            } else {
                // A picture larger than the monitor loses equal parts on either side.
                const QRect placed(area.x() + (area.width() - width) / 2,
                                   area.y() + (area.height() - height) / 2, width, height);
                const QRect visible = placed & area;
                if (!visible.isEmpty()) {
                    centred.push_back(Centred{
                        visible, visible.x() - placed.x(), visible.y() - placed.y(),
                        StripWriter(screen, *format, canvas, visible.x(), visible.y(), visible.width())});
                }
            }
        }
    }

    void Draw(int y, const uint32_t* pixels) {
        if (tileWriter) {
            if (y < screen.height) {
                tileWriter->Put(y, pixels);
            }
            return;
        }
        for (Stretch& stretch : stretches) {
            const bool taken = stretch.rows.Add(y, pixels, [&stretch](int row, const uint32_t* stretched) {
                for (StripWriter& monitor : stretch.monitors) {
                    monitor.Put(row, stretched);
                }
            });
            if (!taken) {
                Fail();
                return;
            }
        }
        for (Centred& part : centred) {
            const int row = y - part.sourceTop;
            if (row >= 0 && row < part.visible.height()) {
                part.writer.Put(row, pixels + part.sourceLeft);
            }
        }
    }

    bool Finish() {
        if (failed || !begun || rowsSeen != height) {
            return false;
        }
        for (Stretch& stretch : stretches) {
            if (!stretch.rows.Done()) {
                return false;
            }
            for (StripWriter& monitor : stretch.monitors) {
                monitor.Release();
            }
        }
        for (Centred& part : centred) {
            part.writer.Release();
        }
        Display* const display = screen.display;
        if (tileWriter) {
            tileWriter->Release();
            // The server repeats the tile itself, counted from the tile-stipple origin: the root's top-left.
            XSetTile(display, gc, tile);
            XSetTSOrigin(display, gc, 0, 0);
            XSetFillStyle(display, gc, FillTiled);
            XFillRectangle(display, canvas, gc, 0, 0, static_cast<unsigned>(screen.width),
                           static_cast<unsigned>(screen.height));
            XSetFillStyle(display, gc, FillSolid);
            XFreePixmap(display, tile);
            tile = 0;
        }
        stretches.clear();
        centred.clear();
        tileWriter.reset();
        return !trap->Failed();
    }

    // The root-pixmap convention: a setter that leaves its pixmap behind names it in both _XROOTPMAP_ID
    // and ESETROOT_PMAP_ID; when both name the same pixmap it belongs to such a setter's retained client,
    // and killing that client frees it. Otherwise the pixmap may belong to a live program and stays.
    //
    // The named pixmap may be gone already (its setter exited without retaining it), and the server hands
    // a freed client's id range to the next client: possibly this very connection. KillClient only acts
    // on an id that names an existing resource (a stale one is a Value error, X protocol); an id that names
    // one of this connection's own resources is left alone, as it cannot be the old background.
    void FreePreviousBackground() {
        Display* const display = screen.display;
        const std::optional<Pixmap> root =
            PixmapProperty(display, screen.root, XInternAtom(display, "_XROOTPMAP_ID", False));
        const std::optional<Pixmap> esetroot =
            PixmapProperty(display, screen.root, XInternAtom(display, "ESETROOT_PMAP_ID", False));
        if (!root || !esetroot || *root != *esetroot || *root == 0) {
            return;
        }
        const XID own[] = {canvas, XGContextFromGC(gc),
                           XGContextFromGC(DefaultGC(display, DefaultScreen(display)))};
        if (std::find(std::begin(own), std::end(own), *root) == std::end(own)) {
            XKillClient(display, *root);
        }
        trap->Failed();  // a stale id is refused, which leaves nothing to free
    }
};

X11RootCanvas::X11RootCanvas(std::unique_ptr<State> state, WallpaperPlacement placement)
    : state_(std::move(state)), placement_(placement) {}

X11RootCanvas::~X11RootCanvas() = default;

std::unique_ptr<X11RootCanvas> X11RootCanvas::Open(WallpaperPlacement placement, std::string& refusal) {
    // A connection of its own that lives as long as the canvas: at its close after Publish the server keeps
    // the background pixmap (RetainPermanent), and the next change frees it by killing this client.
    auto state = std::make_unique<State>();
    state->connection.reset(XOpenDisplay(nullptr));
    Display* const display = state->connection.get();
    if (display == nullptr) {
        return nullptr;
    }
    state->trap.emplace(display);
    const int number = DefaultScreen(display);
    state->screen = {display,
                     RootWindow(display, number),
                     DisplayWidth(display, number),
                     DisplayHeight(display, number),
                     DefaultDepth(display, number),
                     DefaultVisual(display, number)};
    const RootScreen& screen = state->screen;
    if (screen.visual->c_class != TrueColor || (screen.depth != 24 && screen.depth != 32)) {
        refusal = "the X screen has depth " + std::to_string(screen.depth) +
                  ", and only 24- and 32-bit TrueColor screens can be drawn";
        return nullptr;
    }
    state->format.emplace(*screen.visual, screen.depth);
    state->monitors = MonitorAreas(screen);
    return std::unique_ptr<X11RootCanvas>(new X11RootCanvas(std::move(state), placement));
}

void X11RootCanvas::Begin(uint32_t width, uint32_t height) {
    State& state = *state_;
    if (state.begun || state.complete) {
        state.Fail();
        return;
    }
    state.begun = true;
    constexpr auto kLargest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
        state.Fail();
        return;
    }
    state.width = static_cast<int>(width);
    state.height = static_cast<int>(height);
    try {
        state.seen.assign(height, false);
        state.BeginDrawing(placement_);
    } catch (const std::bad_alloc&) {
        state.Fail();
    }
}

void X11RootCanvas::Row(uint32_t y, const uint32_t* pixels) {
    State& state = *state_;
    if (state.failed || !state.begun || state.complete) {
        return;
    }
    if (y >= static_cast<uint32_t>(state.height) || state.seen[y]) {
        state.Fail();
        return;
    }
    state.seen[y] = true;
    ++state.rowsSeen;
    try {
        state.Draw(static_cast<int>(y), pixels);
    } catch (const std::bad_alloc&) {
        state.Fail();
    }
}

bool X11RootCanvas::Complete() {
    State& state = *state_;
    if (!state.complete) {
        state.complete = state.Finish();
    }
    return *state.complete;
}

bool X11RootCanvas::Publish() {
    if (!Complete()) {
        return false;
    }
    State& state = *state_;
    Display* const display = state.screen.display;
    const Window root = state.screen.root;
    state.FreePreviousBackground();
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state.canvas), 1);
    }
    XSetWindowBackgroundPixmap(display, root, state.canvas);
    XClearWindow(display, root);
    if (state.trap->Failed()) {
        return false;
    }
    XSetCloseDownMode(display, RetainPermanent);
    return !state.trap->Failed();
}

}  // namespace drivane
