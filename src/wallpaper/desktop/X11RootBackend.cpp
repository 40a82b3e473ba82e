#include <QImage>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wallpaper/convert/BmpRowReader.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/SpannedPicture.h"
#include "wallpaper/desktop/X11RootCanvas.h"

namespace drivane {

namespace {

// Draws the bitmap at `path` onto `canvas`, a row at a time with the converter's own BMP reader, which
// takes every kind of BMP the converter writes and holds one row. Whether every row could be read.
bool DrawBitmap(const std::string& path, X11RootCanvas& canvas) {
    convert::BmpRowReader reader;
    if (!reader.Open(path)) {
        return false;
    }
    canvas.Begin(reader.width(), reader.height());
    std::vector<std::uint32_t> row(reader.width());
    for (std::uint32_t y = 0; y < reader.height(); ++y) {
        if (!reader.ReadRow(y, row.data())) {
            return false;
        }
        canvas.Row(y, row.data());
    }
    return canvas.Complete();
}

// Draws each monitor's own picture in the monitor's area of the root, as one tile the size of the part of
// the root that the monitors reach from its origin: the areas are the root's own coordinates.
bool DrawMonitorPictures(const std::vector<MonitorWallpaper>& monitors, WallpaperPlacement placement,
                         X11RootCanvas& canvas) {
    std::vector<QRect> areas;
    QSize reach;
    for (const MonitorWallpaper& monitor : monitors) {
        areas.push_back(monitor.area);
        reach = reach.expandedTo(QSize(monitor.area.right() + 1, monitor.area.bottom() + 1));
    }
    const QImage image = ComposeMonitorPictures(monitors, areas, reach, placement);
    if (image.isNull()) {
        return false;
    }
    canvas.Begin(static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::transform(pixels, pixels + image.width(), row.begin(),
                       [](QRgb pixel) { return static_cast<std::uint32_t>(pixel & 0xffffffu); });
        canvas.Row(static_cast<std::uint32_t>(y), row.data());
    }
    return canvas.Complete();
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

    std::unique_ptr<convert::RowSink> GatherRows(WallpaperPlacement placement) override {
        std::string refusal;  // Apply, reading the bitmap instead, says it again
        return X11RootCanvas::Open(placement, refusal);
    }

    bool Apply(WallpaperRequest& request) override {
        if (!request.Monitors().empty()) {
            std::string refusal;
            const std::unique_ptr<X11RootCanvas> canvas =
                X11RootCanvas::Open(WallpaperPlacement::Tile, refusal);
            if (!canvas) {
                if (!refusal.empty()) {
                    request.Refuse(refusal);
                }
                return false;
            }
            return Shown(
                DrawMonitorPictures(request.Monitors(), request.Placement(), *canvas) && canvas->Publish(),
                *canvas, request);
        }
        // The picture as the converter's rows drew it, when they all came for this placement; the bitmap
        // read back otherwise (a refresh that is not a change, rows that came in an order the canvas could
        // not follow, or a connection that broke while the picture was converted).
        auto* gathered = dynamic_cast<X11RootCanvas*>(request.GatheredBy(*this));
        if (gathered != nullptr && gathered->placement() == request.Placement() && gathered->Complete()) {
            return Shown(gathered->Publish(), *gathered, request);
        }
        std::string refusal;
        const std::unique_ptr<X11RootCanvas> canvas = X11RootCanvas::Open(request.Placement(), refusal);
        if (!canvas) {
            if (!refusal.empty()) {
                request.Refuse(refusal);
            }
            return false;
        }
        return Shown(DrawBitmap(request.File(), *canvas) && canvas->Publish(), *canvas, request);
    }

private:
    // A connection that broke or a server that refused is said as such; a picture at fault is not (the
    // refresh says the backend did not take it).
    static bool Shown(bool shown, const X11RootCanvas& canvas, WallpaperRequest& request) {
        if (!shown && !canvas.Failure().empty()) {
            request.Refuse(canvas.Failure());
        }
        return shown;
    }
};

}  // namespace

std::unique_ptr<DesktopBackend> MakeX11RootBackend() {
    return std::make_unique<X11RootBackend>();
}

}  // namespace drivane
