#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

const Rgb kWhite{255, 255, 255};
const std::vector<Rgb> kMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Every pixel of the output against the expected screen, given as map indexes (-1: white).
void ExpectScreen(const BmpFile& bmp, const std::vector<Rgb>& map,
                  const std::vector<std::vector<int>>& screen) {
    ASSERT_EQ(bmp.bitCount, 24);
    ASSERT_EQ(bmp.height, static_cast<int>(screen.size()));
    ASSERT_EQ(bmp.width, static_cast<int>(screen[0].size()));
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            const int index = screen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const Rgb expected = index < 0 ? kWhite : map[static_cast<std::size_t>(index)];
            EXPECT_EQ(bmp.Pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

std::vector<uint8_t> Flatten(const std::vector<std::vector<int>>& rows) {
    std::vector<uint8_t> indexes;
    for (const auto& row : rows) {
        indexes.insert(indexes.end(), row.begin(), row.end());
    }
    return indexes;
}

// A small valid GIF: its first frame covers a 4x3 screen.
std::string SmallGif() {
    GifFrame frame{.left = 0, .top = 0, .width = 4, .height = 3};
    frame.indexes = Flatten({{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 2, 2}});
    return EncodeGif({.width = 4, .height = 3, .globalMap = kMap, .frames = {frame}});
}

using GifConvertTest = ConvertTest;

TEST_F(GifConvertTest, FirstFrameSitsAtItsPlaceOnAWhiteScreenWithTransparencyWhite) {
    GifFrame frame{.left = 2, .top = 1, .width = 4, .height = 3};
    frame.indexes = Flatten({{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 2, 2}});
    frame.transparentBefore = {2};
    GifFrame second{
        .left = 0, .top = 0, .width = 7, .height = 5};  // later frames are not part of the wallpaper
    second.indexes.assign(35, 3);
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeGif({.width = 7, .height = 5, .globalMap = kMap, .frames = {frame, second}}),
                        PictureType::Gif, bmp));
    ExpectScreen(bmp, kMap,
                 {{-1, -1, -1, -1, -1, -1, -1},
                  {-1, -1, 0, 1, -1, 3, -1},
                  {-1, -1, 3, -1, 1, 0, -1},
                  {-1, -1, 1, 1, -1, -1, -1},
                  {-1, -1, -1, -1, -1, -1, -1}});
}

TEST_F(GifConvertTest, OnlyTheFirstGraphicControlBeforeTheFrameCounts) {
    GifFrame frame{.left = 0, .top = 0, .width = 4, .height = 1};
    frame.indexes = {0, 1, 2, 3};
    frame.transparentBefore = {1, 3};
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeGif({.width = 4, .height = 1, .globalMap = kMap, .frames = {frame}}),
                        PictureType::Gif, bmp));
    ExpectScreen(bmp, kMap, {{0, -1, 2, 3}});
}

TEST_F(GifConvertTest, InterlacedRowsLandInTheirPlaces) {
    // Eleven rows, each its own colour, so any row out of place shows; every pass is present.
    std::vector<Rgb> map;
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < 11; ++y) {
        map.push_back({static_cast<uint8_t>(y * 20), static_cast<uint8_t>(255 - y * 20), 7});
        rows.push_back({y, y, y});
    }
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "sequential");
        GifFrame frame{.left = 0, .top = 0, .width = 3, .height = 11, .interlaced = interlaced};
        frame.indexes = Flatten(rows);
        BmpFile bmp;
        ASSERT_TRUE(Convert(EncodeGif({.width = 3, .height = 11, .globalMap = map, .frames = {frame}}),
                            PictureType::Gif, bmp));
        ExpectScreen(bmp, map, rows);
    }
}

TEST_F(GifConvertTest, FramesReachingPastTheScreenAreClipped) {
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "sequential");
        GifFrame frame{.left = 2, .top = 1, .width = 3, .height = 3, .interlaced = interlaced};
        frame.indexes = Flatten({{1, 2, 3}, {3, 2, 1}, {0, 0, 0}});
        BmpFile bmp;
        ASSERT_TRUE(Convert(EncodeGif({.width = 4, .height = 3, .globalMap = kMap, .frames = {frame}}),
                            PictureType::Gif, bmp));
        ExpectScreen(bmp, kMap, {{-1, -1, -1, -1}, {-1, -1, 1, 2}, {-1, -1, 3, 2}});
    }
}

TEST_F(GifConvertTest, ALocalColourMapWinsOverTheGlobalOne) {
    const std::vector<Rgb> local = {{10, 20, 30}, {40, 50, 60}};
    GifFrame frame{.left = 0, .top = 0, .width = 2, .height = 1};
    frame.indexes = {1, 0};
    frame.localMap = local;
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeGif({.width = 2, .height = 1, .globalMap = kMap, .frames = {frame}}),
                        PictureType::Gif, bmp));
    ExpectScreen(bmp, local, {{1, 0}});
}

TEST_F(GifConvertTest, PaletteIndexesAreCheckedAgainstTheMap) {
    // Hand-made: a 2x1 screen with a two-colour global map, LZW code size 2, pixels as given. Code size 2
    // allows indexes 0-3, so the data can name colours the map lacks.
    const auto gif = [](const char* lzw) {
        return std::string("GIF89a\x02\x00\x01\x00\x80\x00\x00", 13) +
               std::string("\x00\x00\x00\xFF\xFF\xFF", 6) +
               std::string("\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02", 12) + std::string(lzw, 2) +
               std::string("\x00\x3B", 2);
    };
    BmpFile bmp;
    ASSERT_TRUE(Convert(gif("\x44\x0A"), PictureType::Gif, bmp));  // clear, 0, 1, end
    ExpectScreen(bmp, {{0, 0, 0}, {255, 255, 255}}, {{0, 1}});
    EXPECT_TRUE(Refuses(gif("\xC4\x0A"), PictureType::Gif, "the file is damaged"));  // clear, 0, 3, end
}

TEST_F(GifConvertTest, BrokenFilesAreRefused) {
    const std::string gif = SmallGif();
    // Without any colour map: the global map's flag cleared and its 4 * 3 bytes removed.
    std::string noMap = gif;
    noMap[10] = static_cast<char>(noMap[10] & 0x7F);
    noMap.erase(13, 12);
    EXPECT_TRUE(Refuses(noMap, PictureType::Gif, "the file is damaged"));
    // Screen descriptor and trailer, but no frame.
    EXPECT_TRUE(Refuses(gif.substr(0, 13 + 12) + ";", PictureType::Gif, "the file is damaged"));
    EXPECT_TRUE(Refuses("\xFF\xD8\xFF\xE0", PictureType::Gif, "not a GIF picture"));
    EXPECT_TRUE(Refuses("GI", PictureType::Gif, "the file is incomplete"));
}

TEST_F(GifConvertTest, CutOffFilesAreIncomplete) {
    const std::string gif = SmallGif();
    // In the screen descriptor, the colour map, the image descriptor, the pixel data and before the end.
    for (const std::size_t length : {8, 20, 30, 40, static_cast<int>(gif.size()) - 2}) {
        EXPECT_TRUE(Refuses(gif.substr(0, length), PictureType::Gif, "the file is incomplete"))
            << length << " of " << gif.size() << " bytes";
    }
}

TEST_F(GifConvertTest, HugeScreensAreRefused) {
    std::string gif = SmallGif();
    gif.replace(6, 4, "\xFF\xFF\xFF\xFF");  // 65535 x 65535: 12 GB of BMP
    EXPECT_TRUE(Refuses(gif, PictureType::Gif, "the picture is too large"));
}

}  // namespace
}  // namespace drivane::test
