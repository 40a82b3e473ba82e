/*
 * Builds one picture out of several monitors' bitmaps and saves it as a 24-bit BMP.
 * WriteSpannedPicture lets LayOutSpan move the monitor rectangles into canvas coordinates, has
 * ComposeMonitorPictures paint each bitmap into its rectangle, then encodes the pixels by hand and
 * writes the file in one go.
 */
#include "wallpaper/desktop/SpannedPicture.h"

#include <QPainter>

#include <cstdint>
#include <cstring>

#include "platform/AtomicFile.h"
#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/desktop/PictureArea.h"
#include "wallpaper/desktop/SpanLayout.h"

namespace drivane {

namespace {

void DrawOnMonitor(QPainter& painter, const QImage& picture, QRect area, WallpaperPlacement placement) {
    painter.save();
    // Tiles in the last row and column usually reach past the area; the clip keeps them off the
    // neighbouring monitors.
    painter.setClipRect(area);
    if (placement == WallpaperPlacement::Tile) {
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence <= here.
        for (int y = area.top(); y <= area.bottom(); y += picture.height()) {
            for (int x = area.left(); x <= area.right(); x += picture.width()) {
                painter.drawImage(QPoint(x, y), picture);
            }
        }
    } else {
        const PictureArea placed = AreaOnMonitor(placement, picture.size(), area.size());
        // The target is relative to the monitor, so it is moved to the monitor's place on the
        // canvas.
        painter.drawImage(placed.target.translated(area.topLeft()), picture, placed.source);
    }
    painter.restore();
}

}  // namespace

QImage ComposeMonitorPictures(const std::vector<MonitorWallpaper>& monitors, const std::vector<QRect>& areas,
                              QSize canvas, WallpaperPlacement placement) {
    if (canvas.isEmpty()) {
        return {};
    }
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < monitors.size() && i < areas.size(); ++i) {
        const QImage picture(QString::fromStdString(monitors[i].bitmap), "BMP");
        // DrawOnMonitor relies on this check: a null picture has sides of 0, with which the tile
        // loops would never advance and the scaling would divide by zero.
        if (!picture.isNull() && !areas[i].isEmpty()) {
            DrawOnMonitor(painter, picture, areas[i], placement);
        }
    }
    painter.end();
    return image;
}

bool WriteSpannedPicture(const std::vector<MonitorWallpaper>& monitors, WallpaperPlacement placement,
                         const std::string& path) {
    std::vector<QRect> areas;
    for (const MonitorWallpaper& monitor : monitors) {
        areas.push_back(monitor.area);
    }
    const SpanLayout span = LayOutSpan(areas);
    const QImage image = ComposeMonitorPictures(monitors, span.monitors, span.canvas, placement);
    if (image.isNull()) {
        return false;
    }
    const auto width = static_cast<uint32_t>(image.width());
    const auto height = static_cast<uint32_t>(image.height());
    const convert::BmpLayout layout = convert::BmpLayout::Rgb24(width, height);
    const std::vector<uint8_t> header = convert::BmpHeaderBytes(layout);
    const auto stride = static_cast<std::size_t>(convert::RowStride(width, layout.bitCount));
    std::string bytes(header.begin(), header.end());
    bytes.reserve(header.size() + stride * height);
    // One buffer serves every row. Only the pixel bytes are overwritten, so the padding that
    // brings a BMP row to a multiple of four bytes stays zero: 5 pixels take 15 bytes and one of
    // padding.
    std::string row(stride, '\0');
    // BMP rows go bottom-up, each pixel as blue, green, red.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<char>(qBlue(pixels[x]));
            row[3 * x + 1] = static_cast<char>(qGreen(pixels[x]));
            row[3 * x + 2] = static_cast<char>(qRed(pixels[x]));
        }
        bytes += row;
    }
    return WriteFileAtomically(path, bytes);
}

}  // namespace drivane
