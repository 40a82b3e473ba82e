#pragma once

#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drivane {

// Where the X root's next background is drawn while the picture's rows come in: a pixmap on the X server, or
// an image in memory. CanvasPlacement decides which rows go where; a surface only writes them.
class CanvasSurface {
public:
    virtual ~CanvasSurface() = default;
    // Stretched or centred: the whole screen starts black, and the rows go into `areas` of the screen.
    virtual void BeginAreas(const std::vector<QRect>& areas) = 0;
    // Tiled: the rows make a tile of `size`, its only area (0) at its origin; Finish repeats the tile over
    // the screen from the screen's top-left corner.
    virtual void BeginTile(QSize size) = 0;
    // Row `y` of area `area`, counted from the area's top: the area's width of 0x00RRGGBB pixels, valid for
    // the call only.
    virtual void PutRow(std::size_t area, int y, const uint32_t* pixels) = 0;
    // Every row is in. Whether the surface holds the whole background now.
    virtual bool Finish() = 0;
};

}  // namespace drivane
