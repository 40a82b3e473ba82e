#pragma once

#include <QRect>
#include <QSize>

#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// Where a picture goes on one monitor when it is scaled or centred there: the part of the picture that shows
// and the part of the monitor it covers, relative to the monitor's top-left. The source part is scaled to the
// target's size.
struct PictureArea {
    QRect source;
    QRect target;
};

// For Stretch, Fill, Fit and Centre (tiling has no area of its own); both sizes at least 1 by 1.
// - Stretch: the whole picture over the whole monitor.
// - Fill: the middle of the picture in the monitor's proportions, over the whole monitor; what overflows is
//   cut off evenly on both sides (an odd pixel goes on the right or at the bottom).
// - Fit: the whole picture, as large as it fits in its own proportions, in the middle of the monitor; the
//   rest of the monitor stays as the background.
// - Centre: the picture unscaled in the middle, a larger one cut off evenly on both sides.
// Scaled sides are rounded to the nearest pixel and never come out below 1.
PictureArea AreaOnMonitor(WallpaperPlacement placement, QSize picture, QSize monitor);

}  // namespace drivane
