/*
 * Feeds pictures to StretchedRows one source row at a time and checks the scaled rows it hands
 * back. Stretch is the shared driver: it offers the rows in the order a test chooses, and its
 * callback copies each finished target row into a Result and counts it. The tests compare that
 * Result with colours worked out by hand, with the Result of another row order over the same Noise
 * picture, or with the refusal expected for an order the scaler does not take.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "wallpaper/desktop/StretchedRows.h"

namespace drivane {
namespace {

// Leaves the top byte 0, so an expected colour never equals the 0xFF000000 that Stretch fills its
// result with.
uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 16 | green << 8 | blue;
}

struct Result {
    std::vector<uint32_t> pixels;
    std::vector<int> timesGiven;  // per row of the result
    // Stays true only if every Add accepted its row; done tells separately whether the scaler had
    // all it needed at the end.
    bool taken = true;
    bool done = false;
};

// Feeds the rows of `picture` (width x height) in `order` into a scaler to width x height of the target.
Result Stretch(const std::vector<uint32_t>& picture, int width, int height, int targetWidth, int targetHeight,
               const std::vector<int>& order) {
    StretchedRows rows(width, height, targetWidth, targetHeight);
    Result result;
    // A pixel the callback never writes keeps this value, whose top byte no expected colour has,
    // so a row left out shows up in the comparison of pixels as well as in timesGiven.
    result.pixels.assign(static_cast<std::size_t>(targetWidth * targetHeight), 0xFF000000u);
    result.timesGiven.assign(static_cast<std::size_t>(targetHeight), 0);
    for (const int y : order) {
        // Add stands left of the && so that it runs for every row even after a refusal; the other
        // way round, the first false would keep the later rows from the scaler.
        result.taken =
            rows.Add(y, picture.data() + static_cast<std::size_t>(y * width),
                     [&](int row, const uint32_t* pixels) {
                         ++result.timesGiven[static_cast<std::size_t>(row)];
                         std::copy(pixels, pixels + targetWidth,
                                   result.pixels.begin() + static_cast<std::ptrdiff_t>(row * targetWidth));
                     }) &&
            result.taken;
    }
    result.done = rows.Done();
    return result;
}

std::vector<int> TopDown(int height) {
    std::vector<int> order(static_cast<std::size_t>(height));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

TEST(StretchedRows, AveragesTheAreaWhenShrinkingAndInterpolatesWhenGrowing) {
    const uint32_t a = Rgb(0, 90, 255);
    const uint32_t b = Rgb(30, 0, 10);
    const uint32_t c = Rgb(60, 255, 100);
    const uint32_t d = Rgb(255, 3, 0);
    struct Case {
        const char* name;
        std::vector<uint32_t> picture;
        int width, height, targetWidth, targetHeight;
        std::vector<uint32_t> expected;
    };
    // Results are rounded to the nearest level. Halved: red is (0 + 30 + 60 + 255) / 4 = 86.25, so
    // 86. 3 to 2: each target pixel covers one and a half source pixels, so the left red is (2 * 0
    // + 30) / 3 = 10 and the right (30 + 2 * 60) / 3 = 50. 2 to 4: the second red is (3 * 0 + 255)
    // / 4 = 63.75, so 64. The "down" cases expect the same numbers from the vertical axis.
    const Case cases[] = {
        {"same size: copied", {a, b, c, d, a, b}, 3, 2, 3, 2, {a, b, c, d, a, b}},
        {"halved: 2x2 blocks", {a, b, c, d}, 2, 2, 1, 1, {Rgb(86, 87, 91)}},
        // Three pixels onto two: the middle one is shared, a third to each side.
        {"3 to 2", {a, b, c}, 3, 1, 2, 1, {Rgb(10, 60, 173), Rgb(50, 170, 70)}},
        {"3 to 2 down", {a, b, c}, 1, 3, 1, 2, {Rgb(10, 60, 173), Rgb(50, 170, 70)}},
        // Two pixels onto four: the outer ones repeat the edge, the inner ones a quarter and three quarters.
        {"2 to 4", {a, d}, 2, 1, 4, 1, {a, Rgb(64, 68, 191), Rgb(191, 25, 64), d}},
        {"2 to 4 down", {a, d}, 1, 2, 1, 4, {a, Rgb(64, 68, 191), Rgb(191, 25, 64), d}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Result result = Stretch(test.picture, test.width, test.height, test.targetWidth,
                                      test.targetHeight, TopDown(test.height));
        EXPECT_TRUE(result.taken);
        EXPECT_TRUE(result.done);
        EXPECT_EQ(result.pixels, test.expected);
    }
}

std::vector<uint32_t> Noise(int width, int height) {
    std::vector<uint32_t> picture(static_cast<std::size_t>(width * height));
    uint32_t state = 12345;
    for (uint32_t& pixel : picture) {
        // A linear congruential step from a fixed seed, so each run gets the same picture; the
        // unsigned product wraps by definition. The low bits of such a generator repeat soonest,
        // so the pixel is taken from the upper 24.
        state = state * 1103515245u + 12345u;
        pixel = state >> 8 & 0xFFFFFF;
    }
    return picture;
}

TEST(StretchedRows, EveryRowIsGivenOnceAndTheResultDoesNotDependOnTheRowOrder) {
    const int width = 37;
    const int height = 29;
    const std::vector<uint32_t> picture = Noise(width, height);
    std::vector<int> bottomUp = TopDown(height);
    std::reverse(bottomUp.begin(), bottomUp.end());
    // Bottom-up blocks of rows, each block top-down: the order a batched writer may hand them over in.
    std::vector<int> blocks;
    // With 29 rows the first block is 28 / 4 = 7, which holds row 28 alone because of the min;
    // then come 24 to 27, 20 to 23 and so on down to 0 to 3.
    for (int block = (height - 1) / 4; block >= 0; --block) {
        for (int y = block * 4; y < std::min(height, block * 4 + 4); ++y) {
            blocks.push_back(y);
        }
    }
    // From 37x29 these shrink both axes, grow both, and shrink the width while growing the height.
    for (const auto& [targetWidth, targetHeight] : {std::pair{11, 7}, std::pair{50, 40}, std::pair{20, 60}}) {
        SCOPED_TRACE(std::to_string(targetWidth) + "x" + std::to_string(targetHeight));
        const Result reference = Stretch(picture, width, height, targetWidth, targetHeight, TopDown(height));
        EXPECT_TRUE(reference.done);
        EXPECT_EQ(reference.timesGiven, std::vector<int>(static_cast<std::size_t>(targetHeight), 1));
        for (const std::vector<int>* order : {&bottomUp, &blocks}) {
            const Result result = Stretch(picture, width, height, targetWidth, targetHeight, *order);
            EXPECT_TRUE(result.done);
            EXPECT_EQ(result.timesGiven, reference.timesGiven);
            // Compared exactly, without a tolerance: rounding that depended on the order in which
            // rows are added up would fail here.
            EXPECT_EQ(result.pixels, reference.pixels);
        }
    }
}

// A picture far smaller than the screen needs each of its rows for many rows of the screen; strips and
// shapes unlike the screen's stretch one axis only.
TEST(StretchedRows, AnyPictureFillsAnyScreenInEitherRowOrder) {
    struct Case {
        int width, height, targetWidth, targetHeight;
    };
    // In 300x2 to 1280x800 each source row serves about 400 target rows. The last two cases grow
    // one axis and shrink the other, so they skip the corner check below.
    const Case cases[] = {
        {1, 1, 1280, 800},   {300, 2, 1280, 800}, {300, 24, 1280, 800}, {64, 48, 3840, 2160},
        {1, 500, 1280, 800}, {500, 1, 1280, 800}, {3, 1000, 1920, 200}, {1000, 3, 200, 1920},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height) + " to " +
                     std::to_string(test.targetWidth) + "x" + std::to_string(test.targetHeight));
        const std::vector<uint32_t> picture = Noise(test.width, test.height);
        std::vector<int> bottomUp = TopDown(test.height);
        std::reverse(bottomUp.begin(), bottomUp.end());
        const Result topDown = Stretch(picture, test.width, test.height, test.targetWidth, test.targetHeight,
                                       TopDown(test.height));
        const Result reversed =
            Stretch(picture, test.width, test.height, test.targetWidth, test.targetHeight, bottomUp);
        for (const Result* result : {&topDown, &reversed}) {
            EXPECT_TRUE(result->taken);
            EXPECT_TRUE(result->done);
            EXPECT_EQ(result->timesGiven, std::vector<int>(static_cast<std::size_t>(test.targetHeight), 1));
        }
        EXPECT_EQ(reversed.pixels, topDown.pixels);

        const auto at = [&](int x, int y) {
            return topDown.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(test.targetWidth) +
                                  static_cast<std::size_t>(x)];
        };
        // One row of picture: every row of the screen alike; one column: every column alike.
        if (test.height == 1) {
            for (int y = 1; y < test.targetHeight; ++y) {
                // ASSERT rather than EXPECT, so that a fault ends the test at the first row
                // instead of printing hundreds of failures.
                ASSERT_EQ(at(test.targetWidth / 2, y), at(test.targetWidth / 2, 0)) << "row " << y;
            }
        }
        if (test.width == 1) {
            for (int x = 1; x < test.targetWidth; ++x) {
                ASSERT_EQ(at(x, test.targetHeight / 2), at(0, test.targetHeight / 2)) << "column " << x;
            }
        }
        // The corners repeat the picture's own corners when it grows on both axes.
        if (test.width < test.targetWidth && test.height < test.targetHeight) {
            // When growing, the centre of the outermost target pixel lies outside the centre of
            // the outermost source pixel, so there is no neighbour to blend with and the colour
            // must be exact.
            EXPECT_EQ(at(0, 0), picture.front());
            EXPECT_EQ(at(test.targetWidth - 1, test.targetHeight - 1), picture.back());
        }
    }
}

TEST(StretchedRows, RefusesRowsItCannotFollowWithLittleMemory) {
    const int width = 8;
    const int height = 400;
    const std::vector<uint32_t> picture = Noise(width, height);
    // An interlaced picture's order: every eighth row first would leave most of the result waiting.
    std::vector<int> interlaced;
    // Start and step of each pass: 50 + 50 + 100 + 200 rows, each of the 400 exactly once. So it
    // is the order alone that is refused. A target row spans 400 / 120, about 3.3 source rows,
    // which the first pass cannot complete.
    for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int y = start; y < height; y += step) {
            interlaced.push_back(y);
        }
    }
    const Result result = Stretch(picture, width, height, 4, 120, interlaced);
    EXPECT_FALSE(result.taken);
    EXPECT_FALSE(result.done);

    std::vector<int> twice = TopDown(height);
    // Row 3 comes a second time, after rows 0 to 9.
    twice.insert(twice.begin() + 10, 3);
    EXPECT_FALSE(Stretch(picture, width, height, 4, 120, twice).taken);

    std::vector<int> missing = TopDown(height);
    // Without row 399 each row offered is still accepted, so only done can tell that the picture
    // was incomplete.
    missing.pop_back();
    const Result incomplete = Stretch(picture, width, height, 4, 120, missing);
    EXPECT_TRUE(incomplete.taken);
    EXPECT_FALSE(incomplete.done);
}

}  // namespace
}  // namespace drivane
