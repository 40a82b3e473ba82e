#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

#include "wallpaper/desktop/CanvasSurface.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/StretchedRows.h"

namespace drivane {

// Which rows of a picture go where on the screen, for each monitor, while the rows come in (in any order):
// stretched, filled or fitted to each monitor (PictureArea.h), centred on each monitor over black, or tiled
// from the screen's origin. Holds a
// few rows at a time, never the picture; the surface it writes to holds the result.
class CanvasPlacement {
public:
    // `monitors` are the monitors' areas on a screen of `screen` size; the parts outside the screen are cut
    // off, and with no monitor left the whole screen is one.
    CanvasPlacement(WallpaperPlacement placement, QSize screen, const std::vector<QRect>& monitors,
                    CanvasSurface& surface);

    WallpaperPlacement placement() const { return placement_; }
    const std::vector<QRect>& monitors() const { return monitors_; }

    // The picture's size, once, before its rows; a second call, or a size of 0, spoils the canvas.
    void Begin(uint32_t width, uint32_t height);
    // Row `y` of the picture (width 0x00RRGGBB pixels). A row outside the picture or one that came before
    // spoils the canvas; rows after Complete are ignored.
    void Row(uint32_t y, const uint32_t* pixels);
    // Whether every row of the picture came, once, and the surface took them all. Finishes the surface on the
    // first call.
    bool Complete();

private:
    // One part of the picture scaled to one size, shown on every monitor that takes the same: monitors often
    // share one.
    struct Stretch {
        QRect source;
        QSize size;
        StretchedRows rows;
        std::vector<std::size_t> areas;
    };
    // The part of the picture that shows on one monitor when centred there.
    struct Centred {
        int sourceLeft;  // the picture's column at the area's left edge
        int sourceTop;   // the picture's row at the area's top
        int height;
        std::size_t area;
    };

    void Lay();
    void Draw(int y, const uint32_t* pixels);
    bool Finish();
    void Fail();

    WallpaperPlacement placement_;
    QSize screen_;
    std::vector<QRect> monitors_;
    CanvasSurface& surface_;

    int width_ = 0;
    int height_ = 0;
    std::vector<bool> seen_;
    int rowsSeen_ = 0;
    bool begun_ = false;
    bool failed_ = false;
    std::optional<bool> complete_;

    bool tiled_ = false;
    int tileHeight_ = 0;
    std::vector<Stretch> stretches_;
    std::vector<Centred> centred_;
};

}  // namespace drivane
