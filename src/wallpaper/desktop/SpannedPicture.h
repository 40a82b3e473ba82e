#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <string>
#include <vector>

#include "wallpaper/DesktopWallpaper.h"
#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// One image of `canvas` size holding each monitor's picture in its area (`areas`, in the canvas's
// coordinates, in the order of `monitors`), placed there as `placement` says (a tiled picture repeats from
// the monitor's top-left); what no monitor shows is black. A monitor whose bitmap cannot be read stays
// black. Null for an empty canvas.
QImage ComposeMonitorPictures(const std::vector<MonitorWallpaper>& monitors, const std::vector<QRect>& areas,
                              QSize canvas, WallpaperPlacement placement);

// The monitors' pictures made into the one picture a spanning desktop stretches across the smallest
// rectangle holding every monitor (LayOutSpan), written at `path` as a 24-bit BMP, atomically. Whether it
// was written.
bool WriteSpannedPicture(const std::vector<MonitorWallpaper>& monitors, WallpaperPlacement placement,
                         const std::string& path);

}  // namespace drivane
