/*
 * Turns picture rows, in whatever order they come, into rows of areas on a CanvasSurface. Begin
 * fixes the layout through Lay, Row checks each row and passes it to Draw, and Complete asks
 * Finish once and keeps its answer. They share failed_: once Fail sets it, no more rows are drawn
 * and Finish returns false.
 */
#include "wallpaper/desktop/CanvasPlacement.h"

#include "wallpaper/desktop/PictureArea.h"

#include <algorithm>
#include <limits>
#include <new>

namespace drivane {

CanvasPlacement::CanvasPlacement(WallpaperPlacement placement, QSize screen,
                                 const std::vector<QRect>& monitors, CanvasSurface& surface)
    : placement_(placement), screen_(screen), surface_(surface) {
    const QRect whole(QPoint(0, 0), screen);
    for (const QRect& monitor : monitors) {
        // A monitor that reaches past the screen keeps only the overlap: on a 1920 pixel wide
        // screen, one that starts at x 1800 and is 400 wide is cut to 120. One wholly outside
        // leaves an empty rectangle and is dropped.
        const QRect area = monitor & whole;
        if (!area.isEmpty()) {
            monitors_.push_back(area);
        }
    }
    if (monitors_.empty() && !whole.isEmpty()) {
        monitors_.push_back(whole);
    }
}

// Nothing resets failed_, so this is final. It empties stretches_ and centred_, so a caller that
// is looping over either must return at once.
void CanvasPlacement::Fail() {
    failed_ = true;
    stretches_.clear();
    centred_.clear();
    tiled_ = false;
}

void CanvasPlacement::Begin(uint32_t width, uint32_t height) {
    if (begun_ || complete_) {
        Fail();
        return;
    }
    begun_ = true;
    constexpr auto kLargest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    // Sizes are kept as int from here on, so larger ones are refused before the casts.
    if (width == 0 || height == 0 || width > kLargest || height > kLargest || monitors_.empty()) {
        Fail();
        return;
    }
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    try {
        seen_.assign(height, false);
        Lay();
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

void CanvasPlacement::Lay() {
    if (placement_ == WallpaperPlacement::Tile) {
        // Only the part that fits on the screen is ever seen, so a larger picture is not kept whole.
        tiled_ = true;
        tileHeight_ = std::min(height_, screen_.height());
        // A 5000x3000 picture on a 1920x1080 screen makes a 1920x1080 tile; Draw then skips rows
        // 1080 to 2999, though Row still counts them.
        surface_.BeginTile(QSize(std::min(width_, screen_.width()), tileHeight_));
        return;
    }
    std::vector<QRect> areas;
    for (const QRect& monitor : monitors_) {
        const PictureArea part = AreaOnMonitor(placement_, QSize(width_, height_), monitor.size());
        const QRect area = part.target.translated(monitor.topLeft());
        if (placement_ == WallpaperPlacement::Centre) {
            centred_.push_back(Centred{part.source.x(), part.source.y(), part.source.height(), areas.size()});
            areas.push_back(area);
            continue;
        }
        // Two monitors of the same size that show the same source share one Stretch, so a row is
        // scaled once and written to both areas.
        auto same = std::find_if(stretches_.begin(), stretches_.end(), [&](const Stretch& stretch) {
            return stretch.source == part.source && stretch.size == area.size();
        });
        if (same == stretches_.end()) {
            stretches_.push_back(
                Stretch{part.source,
                        area.size(),
                        StretchedRows(part.source.width(), part.source.height(), area.width(), area.height()),
                        {}});
            same = std::prev(stretches_.end());
        }
        // The index is taken before the area is pushed, so it matches the position in the list
        // given to BeginAreas.
        same->areas.push_back(areas.size());
        areas.push_back(area);
    }
    surface_.BeginAreas(areas);
}

void CanvasPlacement::Row(uint32_t y, const uint32_t* pixels) {
    if (failed_ || !begun_ || complete_) {
        return;
    }
    if (y >= static_cast<uint32_t>(height_) || seen_[y]) {
        Fail();
        return;
    }
    seen_[y] = true;
    ++rowsSeen_;
    try {
        Draw(static_cast<int>(y), pixels);
    } catch (const std::bad_alloc&) {
        Fail();
    }
}

void CanvasPlacement::Draw(int y, const uint32_t* pixels) {
    if (tiled_) {
        if (y < tileHeight_) {
            surface_.PutRow(0, y, pixels);
        }
        return;
    }
    for (Stretch& stretch : stretches_) {
        // A filled picture's rows above and below the part that shows are not needed.
        if (y < stretch.source.top() || y > stretch.source.bottom()) {
            continue;
        }
        const uint32_t* part = pixels + stretch.source.left();
        const int partRow = y - stretch.source.top();
        const bool taken =
            stretch.rows.Add(partRow, part, [this, &stretch](int row, const uint32_t* stretched) {
                for (const std::size_t area : stretch.areas) {
                    surface_.PutRow(area, row, stretched);
                }
            });
        if (!taken) {
            Fail();
            return;
        }
    }
    for (const Centred& part : centred_) {
        // With sourceTop 2, picture row 5 goes to row 3 of the area, while row 1 gives -1 and is
        // left out.
        const int row = y - part.sourceTop;
        if (row >= 0 && row < part.height) {
            surface_.PutRow(part.area, row, pixels + part.sourceLeft);
        }
    }
}

bool CanvasPlacement::Finish() {
    // Row refuses repeats, so a count equal to height_ means that every row came.
    if (failed_ || !begun_ || rowsSeen_ != height_) {
        return false;
    }
    for (const Stretch& stretch : stretches_) {
        if (!stretch.rows.Done()) {
            return false;
        }
    }
    stretches_.clear();
    centred_.clear();
    return surface_.Finish();
}

// The first answer is kept, even false: asking before the last row settles it, and the surface is
// finished at most once.
bool CanvasPlacement::Complete() {
    if (!complete_) {
        complete_ = Finish();
    }
    return *complete_;
}

}  // namespace drivane
