/*
 * Works out which part of a picture shows on which part of a monitor, with integer arithmetic on
 * sizes alone. Fill and Fit first compare proportions to learn which side is the limiting one,
 * scale the other side to match, and halve what is left over to centre it.
 */
#include "wallpaper/desktop/PictureArea.h"

#include <algorithm>
#include <cstdint>

namespace drivane {

namespace {

// a * b / c rounded to the nearest integer, kept within [1, limit]. Sides are ints, so the product fits.
int Scaled(int a, int b, int c, int limit) {
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t rounded = (product + c / 2) / c;
    return static_cast<int>(std::clamp<int64_t>(rounded, 1, limit));
}

// Whether the picture is wider, in proportion, than the monitor.
bool Wider(QSize picture, QSize monitor) {
    return static_cast<int64_t>(picture.width()) * monitor.height() >
           static_cast<int64_t>(monitor.width()) * picture.height();
}

}  // namespace

PictureArea AreaOnMonitor(WallpaperPlacement placement, QSize picture, QSize monitor) {
    const int pw = picture.width();
    const int ph = picture.height();
    const int mw = monitor.width();
    const int mh = monitor.height();
    const QRect wholePicture(0, 0, pw, ph);
    const QRect wholeMonitor(0, 0, mw, mh);
    switch (placement) {
        case WallpaperPlacement::Fill: {
            if (Wider(picture, monitor)) {
                // A 1920x1080 picture on a 1280x1024 monitor is wider, so it keeps its full height
                // and 1080 * 1280 / 1024 = 1350 columns, starting at (1920 - 1350) / 2 = 285.
                const int width = Scaled(ph, mw, mh, pw);
                return {QRect((pw - width) / 2, 0, width, ph), wholeMonitor};
            }
            const int height = Scaled(pw, mh, mw, ph);
            return {QRect(0, (ph - height) / 2, pw, height), wholeMonitor};
        }
        case WallpaperPlacement::Fit: {
            if (Wider(picture, monitor)) {
                const int height = Scaled(mw, ph, pw, mh);
                return {wholePicture, QRect(0, (mh - height) / 2, mw, height)};
            }
            const int width = Scaled(mh, pw, ph, mw);
            return {wholePicture, QRect((mw - width) / 2, 0, width, mh)};
        }
        case WallpaperPlacement::Centre: {
            const QRect placed((mw - pw) / 2, (mh - ph) / 2, pw, ph);
            const QRect visible = placed & wholeMonitor;
            // Moving the visible part back by the picture's own position turns monitor coordinates
            // into picture coordinates: 1000 wide on 800 is placed at x = -100, so the source
            // starts at column 100.
            return {visible.translated(-placed.topLeft()), visible};
        }
        case WallpaperPlacement::Tile:
        case WallpaperPlacement::Stretch:
            break;
    }
    return {wholePicture, wholeMonitor};
}

}  // namespace drivane
