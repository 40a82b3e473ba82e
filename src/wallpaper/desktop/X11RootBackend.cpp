#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wallpaper/convert/BmpRowReader.h"
#include "wallpaper/desktop/DesktopBackend.h"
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
