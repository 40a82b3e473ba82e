// Qt's headers come before Xlib's: Xlib defines macros (None, Bool, Status) that clash with Qt's names.
#include <QRect>
#include <QRgb>

#include "wallpaper/desktop/X11RootCanvas.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include "wallpaper/desktop/CanvasPlacement.h"
#include "wallpaper/desktop/X11Connection.h"
#include "wallpaper/desktop/X11RootPublish.h"

namespace drivane {

namespace {

// Pixels gathered per XPutImage call: bounds the client-side buffer whatever the picture's size.
constexpr int kStripPixels = 64 * 1024;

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

// The monitors' areas on the root window (RandR 1.5 monitors); none when the server cannot tell.
std::vector<QRect> MonitorAreas(const RootScreen& screen) {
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
            areas.emplace_back(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
        }
        if (monitors != nullptr) {
            XRRFreeMonitors(monitors);
        }
    }
    return areas;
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

// The background as a pixmap of the root's size on the server, drawn as the placement says.
class PixmapSurface final : public CanvasSurface {
public:
    PixmapSurface(X11Connection& connection, const RootScreen& screen, const PixelFormat& format)
        : connection_(connection), screen_(screen), format_(format) {}
    ~PixmapSurface() override {
        FreeHelpers();
        if (canvas_ != 0) {
            XFreePixmap(screen_.display, canvas_);
        }
    }
    PixmapSurface(const PixmapSurface&) = delete;
    PixmapSurface& operator=(const PixmapSurface&) = delete;

    void BeginAreas(const std::vector<QRect>& areas) override {
        MakeCanvas();
        XSetForeground(screen_.display, gc_, format_(qRgb(0, 0, 0)));
        XFillRectangle(screen_.display, canvas_, gc_, 0, 0, static_cast<unsigned>(screen_.width),
                       static_cast<unsigned>(screen_.height));
        for (const QRect& area : areas) {
            writers_.emplace_back(screen_, format_, canvas_, area.x(), area.y(), area.width());
        }
    }

    void BeginTile(QSize size) override {
        MakeCanvas();
        tile_ = XCreatePixmap(screen_.display, screen_.root, static_cast<unsigned>(size.width()),
                              static_cast<unsigned>(size.height()), static_cast<unsigned>(screen_.depth));
        writers_.emplace_back(screen_, format_, tile_, 0, 0, size.width());
    }

    void PutRow(std::size_t area, int y, const uint32_t* pixels) override { writers_[area].Put(y, pixels); }

    bool Finish() override {
        for (StripWriter& writer : writers_) {
            writer.Flush();
        }
        writers_.clear();
        if (tile_ != 0) {
            // The server repeats the tile itself, counted from the tile-stipple origin: the root's top-left.
            XSetTile(screen_.display, gc_, tile_);
            XSetTSOrigin(screen_.display, gc_, 0, 0);
            XSetFillStyle(screen_.display, gc_, FillTiled);
            XFillRectangle(screen_.display, canvas_, gc_, 0, 0, static_cast<unsigned>(screen_.width),
                           static_cast<unsigned>(screen_.height));
        }
        FreeHelpers();
        refused_ = connection_.Failed();
        return !refused_;
    }

    // Whether the server refused a request or the connection broke while drawing.
    bool refused() const { return refused_; }

    // The finished background, no longer freed with the surface.
    Pixmap TakeCanvas() { return std::exchange(canvas_, 0); }

private:
    void MakeCanvas() {
        canvas_ = XCreatePixmap(screen_.display, screen_.root, static_cast<unsigned>(screen_.width),
                                static_cast<unsigned>(screen_.height), static_cast<unsigned>(screen_.depth));
        gc_ = XCreateGC(screen_.display, canvas_, 0, nullptr);
    }
    void FreeHelpers() {
        if (gc_ != nullptr) {
            XFreeGC(screen_.display, gc_);
            gc_ = nullptr;
        }
        if (tile_ != 0) {
            XFreePixmap(screen_.display, tile_);
            tile_ = 0;
        }
    }

    X11Connection& connection_;
    const RootScreen& screen_;
    const PixelFormat& format_;
    Pixmap canvas_ = 0;
    Pixmap tile_ = 0;
    GC gc_ = nullptr;
    std::vector<StripWriter> writers_;
    bool refused_ = false;
};

std::string DisplayName() {
    const char* name = XDisplayName(nullptr);
    return name != nullptr ? name : "";
}

}  // namespace

// Declared in the order they are built: each part uses the ones above it.
struct X11RootCanvas::State {
    WallpaperPlacement kind = WallpaperPlacement::Stretch;
    std::unique_ptr<X11Connection> connection;
    RootScreen screen{};
    std::optional<PixelFormat> format;
    std::optional<PixmapSurface> surface;
    std::optional<CanvasPlacement> placement;
    std::optional<bool> complete;
    bool published = false;
    std::string failure;

    void NoteDrawingFailure() {
        if (connection->Lost()) {
            failure = "x11-root: the connection to the X server was lost";
        } else if (surface->refused()) {
            failure = "x11-root: the X server refused to draw the picture";
        }
    }
};

X11RootCanvas::X11RootCanvas(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11RootCanvas::~X11RootCanvas() = default;

std::unique_ptr<X11RootCanvas> X11RootCanvas::Open(WallpaperPlacement placement, std::string& refusal) {
    auto state = std::make_unique<State>();
    state->connection = X11Connection::Open();
    if (!state->connection) {
        refusal = "x11-root: cannot connect to the X server " + DisplayName();
        return nullptr;
    }
    Display* const display = state->connection->display();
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
    state->kind = placement;
    state->format.emplace(*screen.visual, screen.depth);
    state->surface.emplace(*state->connection, state->screen, *state->format);
    state->placement.emplace(placement, QSize(screen.width, screen.height), MonitorAreas(screen),
                             *state->surface);
    return std::unique_ptr<X11RootCanvas>(new X11RootCanvas(std::move(state)));
}

WallpaperPlacement X11RootCanvas::placement() const {
    return state_->kind;
}

void X11RootCanvas::Begin(uint32_t width, uint32_t height) {
    if (state_->placement) {
        state_->placement->Begin(width, height);
    }
}

void X11RootCanvas::Row(uint32_t y, const uint32_t* pixels) {
    if (state_->placement) {
        state_->placement->Row(y, pixels);
    }
}

bool X11RootCanvas::Complete() {
    State& state = *state_;
    if (!state.complete) {
        state.complete = state.placement->Complete();
        if (!*state.complete) {
            state.NoteDrawingFailure();
        }
    }
    return *state.complete;
}

bool X11RootCanvas::Publish() {
    State& state = *state_;
    if (state.published || !Complete()) {
        return false;
    }
    state.published = true;
    // The background's connection closes before the background is named: a setter that frees the
    // background it finds named (by killing that client, as they all do) then never cuts a live connection.
    // The drawing's parts go with it; Complete keeps its answer.
    Display* const display = state.connection->display();
    XSetCloseDownMode(display, RetainPermanent);
    const Pixmap background = state.surface->TakeCanvas();
    if (state.connection->Failed()) {
        state.failure = state.connection->Lost() ? "x11-root: the connection to the X server was lost"
                                                 : "x11-root: the X server refused to keep the picture";
        XFreePixmap(display, background);
        XSetCloseDownMode(display, DestroyAll);
        return false;
    }
    state.placement.reset();
    state.surface.reset();
    state.connection.reset();
    return PublishRootBackground(background, state.failure);
}

const std::string& X11RootCanvas::Failure() const {
    return state_->failure;
}

}  // namespace drivane
