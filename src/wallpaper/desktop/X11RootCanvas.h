#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wallpaper/convert/RowSink.h"
#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// The X root window's next background, drawn on the server while the picture's rows come in: stretched to
// each monitor, centred on each monitor over black, or tiled from the root's origin. The client holds a few
// rows at a time, never the picture nor the screen image, so the rows can come straight from the converter
// (the picture is decoded once) or from the bitmap read back. Nothing the root shows changes until Publish.
class X11RootCanvas final : public convert::RowSink {
public:
    // A connection of its own to the display of DISPLAY. Null when there is no X server, or when its screen
    // cannot be drawn on; then `refusal` says why.
    static std::unique_ptr<X11RootCanvas> Open(WallpaperPlacement placement, std::string& refusal);
    ~X11RootCanvas() override;
    X11RootCanvas(const X11RootCanvas&) = delete;
    X11RootCanvas& operator=(const X11RootCanvas&) = delete;

    WallpaperPlacement placement() const;

    void Begin(uint32_t width, uint32_t height) override;
    void Row(uint32_t y, const uint32_t* pixels) override;

    // Whether every row of the picture came (each once) and the server drew them all. Finishes the drawing
    // on the first call; later rows are refused.
    bool Complete();

    // Makes the finished background the root's, kept by the server after Drivane's connections close, and
    // frees the background another setter left behind. Whether the root shows it now; otherwise Failure()
    // says why, when the X server is the cause. Once only.
    bool Publish();

    // Why the canvas could not be drawn or shown, for the user: the connection broke, the server refused.
    // Empty when the picture is at fault (its rows did not all come) or nothing failed.
    const std::string& Failure() const;

private:
    struct State;
    explicit X11RootCanvas(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace drivane
