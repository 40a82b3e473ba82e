/*
 * Checks which part of a picture lands on which part of a monitor, first as plain rectangles and
 * then as pixels. The table gives AreaOnMonitor() a placement and two sizes and compares the
 * source and target it returns. The canvas tests send a picture with three colour bands row by row
 * through CanvasPlacement into a surface in memory, with two monitors of different shape side by
 * side, so each monitor must get a cut or a scale of its own.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QSize>

#include <cstdint>
#include <limits>
#include <vector>

#include "wallpaper/desktop/CanvasPlacement.h"
#include "wallpaper/desktop/MemoryCanvasSurface.h"
#include "wallpaper/desktop/PictureArea.h"

namespace drivane {
namespace {

// Multiplying this by a monitor's side overflows 32 bits, so the rows that use it need wider
// arithmetic to come out right.
constexpr int kLargest = std::numeric_limits<int>::max();

TEST(PictureArea, PartOfThePictureAndPartOfTheMonitor) {
    using P = WallpaperPlacement;
    const struct {
        const char* what;
        P placement;
        QSize picture;
        QSize monitor;
        // In the picture's own pixels. Fill of 200 x 100 on 400 x 300 keeps 100 * 400 / 300 = 133
        // columns; 67 are left over, so 33 go on the left and 34 on the right.
        QRect source;
        // In pixels from the monitor's own corner. Fit of 3 x 2 on 5 x 5 gives 5 * 2 / 3 = 3.33,
        // so 3 rows, starting at (5 - 3) / 2 = 1. A side that would round to 0 is kept at 1.
        QRect target;
    } cases[] = {
        {"stretch ignores proportions",
         P::Stretch,
         {200, 100},
         {400, 300},
         {0, 0, 200, 100},
         {0, 0, 400, 300}},
        {"fill, wide picture: sides cut evenly",
         P::Fill,
         {200, 100},
         {400, 300},
         {33, 0, 133, 100},
         {0, 0, 400, 300}},
        {"fill, tall picture: top and bottom cut",
         P::Fill,
         {100, 200},
         {400, 300},
         {0, 62, 100, 75},
         {0, 0, 400, 300}},
        {"fill, same proportions: nothing cut",
         P::Fill,
         {800, 600},
         {400, 300},
         {0, 0, 800, 600},
         {0, 0, 400, 300}},
        {"fill, odd overflow: the odd pixel goes right", P::Fill, {3, 1}, {2, 2}, {1, 0, 1, 1}, {0, 0, 2, 2}},
        {"fill, hairline tall picture keeps a pixel",
         P::Fill,
         {1, 10000},
         {1920, 1080},
         {0, 4999, 1, 1},
         {0, 0, 1920, 1080}},
        {"fill, hairline wide picture: rounded to 2",
         P::Fill,
         {100000, 1},
         {1920, 1080},
         {49999, 0, 2, 1},
         {0, 0, 1920, 1080}},
        {"fill, largest picture: no overflow",
         P::Fill,
         {kLargest, kLargest},
         {1920, 1080},
         {0, 469762048, kLargest, 1207959551},
         {0, 0, 1920, 1080}},
        {"fit, wide picture: bars above and below",
         P::Fit,
         {200, 100},
         {400, 300},
         {0, 0, 200, 100},
         {0, 50, 400, 200}},
        {"fit, tall picture: bars left and right",
         P::Fit,
         {100, 200},
         {400, 300},
         {0, 0, 100, 200},
         {125, 0, 150, 300}},
        {"fit, same proportions: no bars", P::Fit, {4, 3}, {400, 300}, {0, 0, 4, 3}, {0, 0, 400, 300}},
        {"fit, rounded to the nearest row", P::Fit, {3, 2}, {5, 5}, {0, 0, 3, 2}, {0, 1, 5, 3}},
        {"fit, hairline wide picture keeps a row",
         P::Fit,
         {100000, 1},
         {1920, 1080},
         {0, 0, 100000, 1},
         {0, 539, 1920, 1}},
        {"fit, hairline tall picture keeps a column",
         P::Fit,
         {1, 10000},
         {1920, 1080},
         {0, 0, 1, 10000},
         {959, 0, 1, 1080}},
        {"fit, largest picture", P::Fit, {kLargest, 1}, {1920, 1080}, {0, 0, kLargest, 1}, {0, 539, 1920, 1}},
        {"centre, larger picture: cut evenly", P::Centre, {5, 5}, {2, 2}, {1, 1, 2, 2}, {0, 0, 2, 2}},
        {"centre, smaller picture", P::Centre, {2, 2}, {5, 5}, {0, 0, 2, 2}, {1, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureArea area = AreaOnMonitor(c.placement, c.picture, c.monitor);
        EXPECT_EQ(area.source, c.source);
        EXPECT_EQ(area.target, c.target);
    }
}

// A 2:1 picture in three upright bands, red, green and blue, each 80 columns wide.
std::vector<uint32_t> Bands() {
    std::vector<uint32_t> rows(240 * 120);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The index runs along the rows, so the remainder is the column: index 325 is column 85 of
        // the second row, which is green.
        const std::size_t x = i % 240;
        rows[i] = x < 80 ? 0xFF0000u : x < 160 ? 0x00FF00u : 0x0000FFu;
    }
    return rows;
}

// The bands on a 4:3 monitor beside a 1:2 one, their rows coming top-down as a converter gives them.
MemoryCanvasSurface Placed(WallpaperPlacement placement) {
    const QSize screen(220, 120);
    MemoryCanvasSurface surface(screen);
    CanvasPlacement canvas(placement, screen, {QRect(0, 0, 160, 120), QRect(160, 0, 60, 120)}, surface);
    const std::vector<uint32_t> bands = Bands();
    // Begin() gets the picture's size, not the screen's, and comes before the rows; Complete() is
    // asked only after all 120 rows went in.
    canvas.Begin(240, 120);
    for (uint32_t y = 0; y < 120; ++y) {
        canvas.Row(y, bands.data() + y * 240);
    }
    EXPECT_TRUE(canvas.Complete());
    EXPECT_EQ(surface.Misuse(), "");
    return surface;
}

TEST(CanvasPlacement, FillCutsTheSidesOfAWidePictureOnEachMonitor) {
    const MemoryCanvasSurface surface = Placed(WallpaperPlacement::Fill);
    // The 4:3 monitor shows the middle 160 columns unscaled: red 40, green 80, blue 40.
    EXPECT_EQ(surface.Pixel(20, 60), 0xFF0000u);
    // Column 45 shows picture column 40 + 45 = 85, which is green. Stretched over the whole
    // monitor it would show column 67, still red.
    EXPECT_EQ(surface.Pixel(45, 0), 0x00FF00u);  // red here when stretched exactly
    EXPECT_EQ(surface.Pixel(114, 119), 0x00FF00u);
    EXPECT_EQ(surface.Pixel(125, 60), 0x0000FFu);
    // The narrow monitor shows the middle 60 columns: green only, to both edges.
    for (const int x : {160, 190, 219}) {
        EXPECT_EQ(surface.Pixel(x, 60), 0x00FF00u) << x;
    }
}

TEST(CanvasPlacement, FitLeavesBlackBarsAboveAndBelowAWidePicture) {
    const MemoryCanvasSurface surface = Placed(WallpaperPlacement::Fit);
    // 4:3 monitor: 160 x 80 from row 20; 1:2 monitor: 60 x 30 from row 45.
    for (const int y : {0, 19, 100, 119}) {
        EXPECT_EQ(surface.Pixel(80, y), 0u) << y;
        // The bars are never painted; their black is what the surface held from the start.
        EXPECT_EQ(surface.TimesWritten(80, y), 0) << y;
    }
    EXPECT_EQ(surface.Pixel(5, 21), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(80, 60), 0x00FF00u);
    EXPECT_EQ(surface.Pixel(155, 98), 0x0000FFu);
    // The picture takes rows 45 to 74 here, so 44 and 75 are the first rows outside it.
    for (const int y : {0, 44, 75, 119}) {
        EXPECT_EQ(surface.Pixel(190, y), 0u) << y;
    }
    // Four picture columns fall on one monitor column: the second column, 161, shows a picture
    // column near 4, in the red band.
    EXPECT_EQ(surface.Pixel(161, 46), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(190, 60), 0x00FF00u);
    EXPECT_EQ(surface.Pixel(218, 73), 0x0000FFu);
}

}  // namespace
}  // namespace drivane
