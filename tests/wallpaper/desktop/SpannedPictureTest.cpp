#include <gtest/gtest.h>

#include <QImage>

#include "support/TempHome.h"
#include "wallpaper/desktop/SpannedPicture.h"

namespace drivane {
namespace {

// Two monitors side by side, the right one lower and taller, so that the union has a gap above it; each
// shows a 2 by 2 picture of its own colour, whose top-left pixel is white so that tiling can be told apart.
class SpannedPictureTest : public ::testing::Test {
protected:
    SpannedPictureTest() {
        const std::pair<const char*, QRgb> pictures[] = {{"left.bmp", qRgb(255, 0, 0)},
                                                         {"right.bmp", qRgb(0, 0, 255)}};
        for (const auto& [name, colour] : pictures) {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(colour);
            image.setPixel(0, 0, qRgb(255, 255, 255));
            const std::string path = home.file(name);
            EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
            bitmaps.push_back(path);
        }
        monitors = {{"L", QRect(-40, 0, 40, 30), bitmaps[0]}, {"R", QRect(0, 10, 20, 40), bitmaps[1]}};
    }

    test::TempHome home;
    std::vector<std::string> bitmaps;
    std::vector<MonitorWallpaper> monitors;
};

TEST_F(SpannedPictureTest, EachPictureFillsItsMonitorsPartAndTheGapIsBlack) {
    const std::string path = home.file("spanned.bmp");
    ASSERT_TRUE(WriteSpannedPicture(monitors, WallpaperPlacement::Stretch, path));
    const QImage spanned(QString::fromStdString(path), "BMP");
    ASSERT_EQ(spanned.size(), QSize(60, 50));
    EXPECT_EQ(spanned.pixel(30, 20) & 0xffffff, 0xff0000u) << "left monitor";
    EXPECT_EQ(spanned.pixel(50, 40) & 0xffffff, 0x0000ffu) << "right monitor, below the gap";
    EXPECT_EQ(spanned.pixel(50, 5) & 0xffffff, 0u) << "no monitor shows it";
    EXPECT_EQ(spanned.pixel(20, 45) & 0xffffff, 0u) << "below the left monitor";
}

TEST_F(SpannedPictureTest, EachMonitorHasThePlacement) {
    const std::vector<QRect> areas = {QRect(0, 0, 40, 30), QRect(40, 10, 20, 40)};
    const struct {
        WallpaperPlacement placement;
        QPoint at;
        QRgb expected;
    } cases[] = {
        // Tiled from each monitor's own top-left: its white corner repeats every 2 pixels from there.
        {WallpaperPlacement::Tile, {0, 0}, 0xffffff},
        {WallpaperPlacement::Tile, {2, 2}, 0xffffff},
        {WallpaperPlacement::Tile, {40, 10}, 0xffffff},
        {WallpaperPlacement::Tile, {41, 10}, 0x0000ff},
        // Centred unscaled: black around a 2 by 2 picture in the middle of each monitor.
        {WallpaperPlacement::Centre, {19, 14}, 0xffffff},
        {WallpaperPlacement::Centre, {20, 15}, 0xff0000},
        {WallpaperPlacement::Centre, {5, 5}, 0},
        {WallpaperPlacement::Centre, {50, 30}, 0x0000ff},
        // Fitted: a square picture on a tall monitor leaves bars above and below.
        {WallpaperPlacement::Fit, {50, 12}, 0},
        {WallpaperPlacement::Fit, {55, 35}, 0x0000ff},
    };
    for (const auto& c : cases) {
        const QImage image = ComposeMonitorPictures(monitors, areas, QSize(60, 50), c.placement);
        ASSERT_EQ(image.size(), QSize(60, 50));
        EXPECT_EQ(image.pixel(c.at) & 0xffffff, c.expected)
            << static_cast<int>(c.placement) << " at " << c.at.x() << "," << c.at.y();
    }
}

}  // namespace
}  // namespace drivane
