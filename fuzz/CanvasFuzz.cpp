// The X root's canvas placement, fed the way a change feeds it: the picture converter's rows, as it stores
// them (ConvertPictureInto with a row sink), drawn into memory instead of onto an X server. The input's
// first bytes choose the placement and a screen of up to 256 x 256 with up to three monitors; the rest is
// the picture (BMP, JPEG, GIF or HEIF by its signature). Oracles: the placement never writes outside an area
// nor a row twice; it completes when every row came in order; and a completed screen is the picture placed:
// centred or tiled pixels are the picture's, stretched monitors are wholly written with colours inside the
// picture's range.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/AtomicFile.h"
#include "wallpaper/convert/PictureConverter.h"
#include "wallpaper/convert/RowSink.h"
#include "wallpaper/desktop/CanvasPlacement.h"
#include "wallpaper/desktop/MemoryCanvasSurface.h"

namespace {

using drivane::fuzz::Check;

// Pictures up to this many pixels are kept whole to check the screen against.
constexpr uint64_t kKeptPixels = 1 << 22;

drivane::PictureType TypeOf(std::string_view data) {
    if (data.starts_with("GIF")) {
        return drivane::PictureType::Gif;
    }
    if (data.starts_with("\xFF\xD8")) {
        return drivane::PictureType::Jpeg;
    }
    if (data.substr(std::min<std::size_t>(4, data.size())).starts_with("ftyp")) {
        return drivane::PictureType::Heif;
    }
    return drivane::PictureType::Bmp;
}

// The screen and its monitors, read from the input's first bytes.
struct Layout {
    drivane::WallpaperPlacement placement = drivane::WallpaperPlacement::Stretch;
    QSize screen;
    std::vector<QRect> monitors;
};

std::optional<Layout> ReadLayout(std::string_view& data) {
    if (data.size() < 4) {
        return std::nullopt;
    }
    const auto byte = [&data](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    Layout layout;
    layout.placement = static_cast<drivane::WallpaperPlacement>(byte(0) % 3);
    layout.screen = QSize(1 + byte(1), 1 + byte(2));
    const std::size_t monitors = byte(3) % 4;
    if (data.size() < 4 + 4 * monitors) {
        return std::nullopt;
    }
    for (std::size_t m = 0; m < monitors; ++m) {
        const std::size_t at = 4 + 4 * m;
        // Monitors may overlap each other and reach past the screen, as RandR allows.
        layout.monitors.emplace_back(byte(at) % (layout.screen.width() + 8) - 4,
                                     byte(at + 1) % (layout.screen.height() + 8) - 4, 1 + byte(at + 2),
                                     1 + byte(at + 3));
    }
    data.remove_prefix(4 + 4 * monitors);
    return layout;
}

// Takes the converter's rows: into the placement, and kept aside (when small enough) with the order they
// came in.
class Rows final : public drivane::convert::RowSink {
public:
    explicit Rows(drivane::CanvasPlacement& placement) : placement_(placement) {}

    void Begin(uint32_t width, uint32_t height) override {
        ++begins;
        this->width = width;
        this->height = height;
        seen.assign(height, false);
        if (uint64_t{width} * height <= kKeptPixels) {
            picture.assign(static_cast<std::size_t>(width) * height, 0);
        }
        placement_.Begin(width, height);
    }

    void Row(uint32_t y, const uint32_t* pixels) override {
        Check(begins == 1 && y < height, "a row outside the picture");
        Check(!seen[y], "the converter gave a row twice");
        seen[y] = true;
        ++count;
        if (last) {
            rising = rising && y > *last;
            falling = falling && y < *last;
        }
        last = y;
        if (!picture.empty()) {
            std::copy(pixels, pixels + width, picture.begin() + static_cast<std::ptrdiff_t>(y) * width);
        }
        placement_.Row(y, pixels);
    }

    uint32_t Pixel(int x, int y) const {
        return picture[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }

    int begins = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<bool> seen;
    uint32_t count = 0;
    std::optional<uint32_t> last;
    bool rising = true;
    bool falling = true;
    std::vector<uint32_t> picture;

private:
    drivane::CanvasPlacement& placement_;
};

// Whether any two monitors share pixels: then a pixel may show another monitor's picture.
bool Overlapping(const std::vector<QRect>& monitors) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        for (std::size_t j = i + 1; j < monitors.size(); ++j) {
            if (monitors[i].intersects(monitors[j])) {
                return true;
            }
        }
    }
    return false;
}

void CheckCentred(const drivane::MemoryCanvasSurface& surface, const drivane::CanvasPlacement& placement,
                  const Rows& rows) {
    const bool overlapping = Overlapping(placement.monitors());
    for (const QRect& monitor : placement.monitors()) {
        const int left = monitor.x() + (monitor.width() - static_cast<int>(rows.width)) / 2;
        const int top = monitor.y() + (monitor.height() - static_cast<int>(rows.height)) / 2;
        for (int y = monitor.top(); y <= monitor.bottom(); ++y) {
            for (int x = monitor.left(); x <= monitor.right(); ++x) {
                const int px = x - left;
                const int py = y - top;
                const bool inside = px >= 0 && py >= 0 && px < static_cast<int>(rows.width) &&
                                    py < static_cast<int>(rows.height);
                if (inside) {
                    Check(surface.TimesWritten(x, y) > 0, "a pixel of a centred picture is not written");
                    Check(overlapping || rows.picture.empty() || surface.Pixel(x, y) == rows.Pixel(px, py),
                          "a centred pixel is not the picture's");
                } else if (!overlapping) {
                    Check(surface.TimesWritten(x, y) == 0 && surface.Pixel(x, y) == 0,
                          "the screen around a centred picture is not black");
                }
            }
        }
    }
}

void CheckTiled(const drivane::MemoryCanvasSurface& surface, QSize screen, const Rows& rows) {
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            Check(surface.TimesWritten(x, y) == 1, "a tiled pixel is not written");
            if (!rows.picture.empty()) {
                Check(surface.Pixel(x, y) ==
                          rows.Pixel(x % static_cast<int>(rows.width), y % static_cast<int>(rows.height)),
                      "a tiled pixel is not the picture's");
            }
        }
    }
}

void CheckStretched(const drivane::MemoryCanvasSurface& surface, const drivane::CanvasPlacement& placement,
                    const Rows& rows) {
    // Every stretched pixel is a weighted mean of the picture's: inside its range in every channel.
    uint32_t low[3] = {255, 255, 255};
    uint32_t high[3] = {0, 0, 0};
    for (const uint32_t pixel : rows.picture) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t level = pixel >> (16 - 8 * c) & 0xFF;
            low[c] = std::min(low[c], level);
            high[c] = std::max(high[c], level);
        }
    }
    for (const QRect& monitor : placement.monitors()) {
        for (int y = monitor.top(); y <= monitor.bottom(); ++y) {
            for (int x = monitor.left(); x <= monitor.right(); ++x) {
                Check(surface.TimesWritten(x, y) > 0, "a pixel of a stretched monitor is not written");
                for (int c = 0; c < 3 && !rows.picture.empty(); ++c) {
                    const uint32_t level = surface.Pixel(x, y) >> (16 - 8 * c) & 0xFF;
                    Check(level >= low[c] && level <= high[c],
                          "a stretched pixel is outside the picture's colours");
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    drivane::fuzz::LimitWrittenFileSize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string folder = drivane::fuzz::ScratchFolder();
    static const std::string source = folder + "/picture";
    static const std::string target = folder + "/drivane.bmp";
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<Layout> layout = ReadLayout(bytes);
    if (!layout) {
        return 0;
    }
    Check(drivane::WriteFileAtomically(source, bytes), "the picture was not written");

    drivane::MemoryCanvasSurface surface(layout->screen);
    drivane::CanvasPlacement placement(layout->placement, layout->screen, layout->monitors, surface);
    Rows rows(placement);
    const int file = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(file >= 0, "the bitmap cannot be made");
    bool converted = true;
    try {
        drivane::ConvertPictureInto(source, TypeOf(bytes), file, target, &rows);
    } catch (const drivane::EPictureError&) {
        converted = false;
    }
    close(file);
    unlink(target.c_str());

    const bool complete = placement.Complete();
    Check(surface.Misuse().empty(), surface.Misuse().c_str());
    const bool everyRow = rows.begins == 1 && rows.count == rows.height;
    Check(!complete || everyRow, "complete without every row of the picture");
    if (converted && everyRow && (rows.rising || rows.falling)) {
        // Top-down or bottom-up: the order every placement must follow (an interlaced one may be too much
        // for a stretch).
        Check(complete, "every row came in order, and the canvas is not complete");
    }
    if (!complete) {
        return 0;
    }
    switch (layout->placement) {
        case drivane::WallpaperPlacement::Centre:
            CheckCentred(surface, placement, rows);
            break;
        case drivane::WallpaperPlacement::Tile:
            CheckTiled(surface, layout->screen, rows);
            break;
        case drivane::WallpaperPlacement::Stretch:
            CheckStretched(surface, placement, rows);
            break;
    }
    return 0;
}
