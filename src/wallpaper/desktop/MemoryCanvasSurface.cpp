/*
 * Draws a canvas into memory and checks that its caller keeps the protocol: one Begin, each row
 * put exactly once, then one Finish. Rows go straight to the screen for areas, but into a separate
 * tile that Finish repeats across the screen. The first misuse is remembered and makes Finish
 * return false.
 */
#include "wallpaper/desktop/MemoryCanvasSurface.h"

#include <algorithm>
#include <utility>

namespace drivane {

// The set top byte tells untouched pixels from drawn ones, which are 0x00RRGGBB. written_ takes
// its size from screen_, so screen_ must be declared before it.
MemoryCanvasSurface::MemoryCanvasSurface(QSize screen)
    : size_(screen),
      screen_(static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height()),
              0xFF000000u),
      written_(screen_.size(), 0) {}

void MemoryCanvasSurface::Misused(std::string what) {
    if (misuse_.empty()) {
        misuse_ = std::move(what);
    }
}

void MemoryCanvasSurface::BeginAreas(const std::vector<QRect>& areas) {
    if (begun_) {
        Misused("a second Begin");
        return;
    }
    begun_ = true;
    std::fill(screen_.begin(), screen_.end(), 0u);  // black
    for (const QRect& area : areas) {
        // All areas are checked before any is stored: after a bad one areas_ stays empty, and
        // PutRow refuses every row.
        if (area.isEmpty() || !QRect(QPoint(0, 0), size_).contains(area)) {
            Misused("an area outside the screen");
            return;
        }
    }
    areas_ = areas;
    for (const QRect& area : areas_) {
        rowsPut_.emplace_back(static_cast<std::size_t>(area.height()), 0);
    }
}

void MemoryCanvasSurface::BeginTile(QSize size) {
    if (begun_) {
        Misused("a second Begin");
        return;
    }
    begun_ = true;
    if (size.isEmpty() || size.width() > size_.width() || size.height() > size_.height()) {
        Misused("a tile larger than the screen");
        return;
    }
    tiled_ = true;
    areas_ = {QRect(QPoint(0, 0), size)};
    rowsPut_.emplace_back(static_cast<std::size_t>(size.height()), 0);
    tile_.assign(static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()), 0);
}

void MemoryCanvasSurface::PutRow(std::size_t area, int y, const uint32_t* pixels) {
    if (!begun_ || finished_) {
        Misused("a row outside Begin and Finish");
        return;
    }
    if (area >= areas_.size() || y < 0 || y >= areas_[area].height()) {
        Misused("a row outside its area");
        return;
    }
    int& times = rowsPut_[area][static_cast<std::size_t>(y)];
    // A repeated row is noted as misuse but still drawn, and its count of 2 also fails the check
    // in Finish.
    if (++times > 1) {
        Misused("a row written twice");
    }
    const QRect& where = areas_[area];
    for (int x = 0; x < where.width(); ++x) {
        if ((pixels[x] & 0xFF000000u) != 0) {
            Misused("a pixel that is not 0x00RRGGBB");
        }
        if (tiled_) {
            tile_[static_cast<std::size_t>(y) * static_cast<std::size_t>(where.width()) +
                  static_cast<std::size_t>(x)] = pixels[x];
        } else {
            screen_[Index(where.x() + x, where.y() + y)] = pixels[x];
            // Counts writes per pixel, so a pixel shared by two overlapping areas ends at 2.
            ++written_[Index(where.x() + x, where.y() + y)];
        }
    }
}

bool MemoryCanvasSurface::Finish() {
    if (!begun_ || finished_) {
        Misused("Finish before Begin, or twice");
        return false;
    }
    finished_ = true;
    // A missing row fails here without a misuse text, and before the tile is spread.
    for (const std::vector<int>& rows : rowsPut_) {
        if (std::any_of(rows.begin(), rows.end(), [](int times) { return times != 1; })) {
            return false;
        }
    }
    if (tiled_) {
        const int width = areas_[0].width();
        const int height = areas_[0].height();
        for (int y = 0; y < size_.height(); ++y) {
            for (int x = 0; x < size_.width(); ++x) {
                // The tile repeats from the top left corner: with a width of 3, x = 7 reads column
                // 1.
                screen_[Index(x, y)] =
                    tile_[static_cast<std::size_t>(y % height) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x % width)];
                written_[Index(x, y)] = 1;
            }
        }
    }
    return misuse_.empty();
}

}  // namespace drivane
