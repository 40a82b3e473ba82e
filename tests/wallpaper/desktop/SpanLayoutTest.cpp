/*
 * Checks how LayOutSpan() fits monitors into one picture that spans them. The canvas is the
 * smallest box around the monitors, and each is moved so that the box's corner becomes 0, 0.
 * Places are returned in the order given, also for monitors that mirror each other.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QSize>

#include <vector>

#include "wallpaper/desktop/SpanLayout.h"

namespace drivane {
namespace {

TEST(SpanLayout, MonitorsWithinOnePicture) {
    const struct {
        const char* what;
        std::vector<QRect> monitors;
        QSize canvas;
        // With one monitor at -1280, -200, the primary one moves from 0, 0 to 1280, 200 and the
        // canvas is 1920 + 1280 = 3200 wide. A monitor of zero width does not enlarge the box but
        // keeps its entry in the list.
        std::vector<QRect> placed;
    } cases[] = {
        {"none", {}, {0, 0}, {}},
        {"one", {{0, 0, 1920, 1080}}, {1920, 1080}, {{0, 0, 1920, 1080}}},
        {"side by side, a portrait one on the right",
         {{0, 0, 1280, 800}, {1280, 0, 768, 1024}},
         {2048, 1024},
         {{0, 0, 1280, 800}, {1280, 0, 768, 1024}}},
        {"stacked",
         {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}},
         {1920, 2160},
         {{0, 0, 1920, 1080}, {0, 1080, 1920, 1080}}},
        {"different heights, bottoms aligned",
         {{0, 0, 2560, 1440}, {2560, 360, 1920, 1080}},
         {4480, 1440},
         {{0, 0, 2560, 1440}, {2560, 360, 1920, 1080}}},
        {"a monitor left of and above the primary one",
         {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}},
         {3200, 1280},
         {{1280, 200, 1920, 1080}, {0, 0, 1280, 1024}}},
        {"all away from the origin",
         {{100, 50, 800, 600}, {900, 50, 800, 600}},
         {1600, 600},
         {{0, 0, 800, 600}, {800, 0, 800, 600}}},
        {"mirrored monitors share their place",
         {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
         {1024, 768},
         {{0, 0, 1024, 768}, {0, 0, 1024, 768}}},
        {"an empty monitor takes no room",
         {{-500, -500, 0, 300}, {0, 0, 800, 600}},
         {800, 600},
         {{-500, -500, 0, 300}, {0, 0, 800, 600}}},
    };
    for (const auto& c : cases) {
        const SpanLayout layout = LayOutSpan(c.monitors);
        EXPECT_EQ(layout.canvas, c.canvas) << c.what;
        EXPECT_EQ(layout.monitors, c.placed) << c.what;
    }
}

}  // namespace
}  // namespace drivane
