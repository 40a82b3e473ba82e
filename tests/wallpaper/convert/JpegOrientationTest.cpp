#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConvertFixture.h"
#include "wallpaper/convert/PreviewPicture.h"

namespace drivane::test {
namespace {

constexpr int kBlockSide = 16;  // one 4:2:0 MCU, so flat blocks stay flat

// Flat blocks of `kBlockSide` pixels, each of its own colour, so that any mirror or turn moves some colour.
// The last column and row are one pixel wider, so that rows need padding whichever way the picture is turned.
struct ColourBlocks {
    int columns = 0;
    int rows = 0;
    int width() const { return columns * kBlockSide + 1; }
    int height() const { return rows * kBlockSide + 1; }
    Rgb At(int x, int y) const {
        const int column = std::min(x / kBlockSide, columns - 1);
        const int row = std::min(y / kBlockSide, rows - 1);
        return {static_cast<uint8_t>(column % 16 * 16), static_cast<uint8_t>(column / 16 * 4),
                static_cast<uint8_t>(row * 10)};
    }
    JpegPicture Jpeg() const {
        JpegPicture picture{.width = width(), .height = height()};
        picture.samples.reserve(static_cast<std::size_t>(width()) * height() * 3);
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const Rgb colour = At(x, y);
                picture.samples.insert(picture.samples.end(), {colour.r, colour.g, colour.b});
            }
        }
        return picture;
    }
};

// What the Exif Orientation tag says the stored picture looks like upright: the stored pixel that shows
// at (x, y) of the upright one.
Rgb Upright(const ColourBlocks& stored, int tag, int x, int y) {
    const int w = stored.width();
    const int h = stored.height();
    switch (tag) {
        case 2:
            return stored.At(w - 1 - x, y);
        case 3:
            return stored.At(w - 1 - x, h - 1 - y);
        case 4:
            return stored.At(x, h - 1 - y);
        case 5:
            return stored.At(y, x);
        case 6:
            return stored.At(y, h - 1 - x);
        case 7:
            return stored.At(w - 1 - y, h - 1 - x);
        case 8:
            return stored.At(w - 1 - y, x);
        default:
            return stored.At(x, y);
    }
}

// The bitmap must be `stored` as `tag` shows it, away from block edges where chroma upsampling blends
// neighbours.
::testing::AssertionResult ShowsUpright(const BmpFile& bmp, const ColourBlocks& stored, int tag) {
    const bool swaps = tag >= 5;
    const int width = swaps ? stored.height() : stored.width();
    const int height = swaps ? stored.width() : stored.height();
    if (bmp.width != width || bmp.height != height) {
        return ::testing::AssertionFailure()
               << "size " << bmp.width << "x" << bmp.height << ", expected " << width << "x" << height;
    }
    for (int y = 2; y < height; y += kBlockSide / 2) {
        for (int x = 2; x < width; x += kBlockSide / 2) {
            if (Distance(bmp.Pixel(x, y), Upright(stored, tag, x, y)) > 3) {
                return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << bmp.Pixel(x, y)
                                                     << ", expected " << Upright(stored, tag, x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

using JpegOrientationTest = ConvertTest;

TEST_F(JpegOrientationTest, EveryTagGivesTheUprightPicture) {
    const ColourBlocks stored{5, 3};
    const JpegPicture jpeg = stored.Jpeg();
    for (const bool bigEndian : {true, false}) {
        for (int tag = 1; tag <= 8; ++tag) {
            SCOPED_TRACE("tag " + std::to_string(tag) + (bigEndian ? " big-endian" : " little-endian"));
            const std::string bytes = WithApp1(EncodeJpeg(jpeg), {OrientationExif(tag, bigEndian)});
            BmpFile bmp;
            ASSERT_TRUE(Convert(bytes, PictureType::Jpeg, bmp));
            EXPECT_TRUE(ShowsUpright(bmp, stored, tag));

            // The "Choose image" preview decodes without a file: it must show the same upright picture.
            convert::PreviewPicture preview(1000, 1000);
            DecodePicture(Source(bytes), PictureType::Jpeg, preview);
            ASSERT_EQ(preview.width(), static_cast<uint32_t>(bmp.width));
            ASSERT_EQ(preview.height(), static_cast<uint32_t>(bmp.height));
            const std::vector<uint32_t> shown = preview.Pixels();
            for (int y = 0; y < bmp.height; ++y) {
                for (int x = 0; x < bmp.width; ++x) {
                    const Rgb pixel = bmp.Pixel(x, y);
                    ASSERT_EQ(shown[static_cast<std::size_t>(y * bmp.width + x)],
                              uint32_t{pixel.r} << 16 | uint32_t{pixel.g} << 8 | pixel.b)
                        << x << "," << y;
                }
            }
        }
    }
}

// A picture wide enough that its stored rows fill more than one strip of a quarter turn (8 MB: 174 rows
// here), the last one part full; one turn with the strips placed right to left, one left to right.
TEST_F(JpegOrientationTest, QuarterTurnsOfAPictureLargerThanOneStrip) {
    const ColourBlocks stored{999, 15};  // 15985 x 241
    const std::string jpeg = EncodeJpeg(stored.Jpeg());
    for (const int tag : {6, 8}) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        BmpFile bmp;
        ASSERT_TRUE(Convert(WithApp1(jpeg, {OrientationExif(tag)}), PictureType::Jpeg, bmp));
        EXPECT_TRUE(ShowsUpright(bmp, stored, tag));
    }
}

// Metadata that cannot be read leaves the picture as stored; it never refuses a good picture.
TEST_F(JpegOrientationTest, DamagedOrOddExifIsIgnored) {
    const ColourBlocks stored{5, 3};
    const std::string jpeg = EncodeJpeg(stored.Jpeg());
    const std::string good = OrientationExif(3);  // the tag is the second entry: at 8 + 2 + 12
    const auto changed = [&](std::size_t at, std::string bytes) {
        std::string data = good;
        return data.replace(at, bytes.size(), bytes);
    };
    const std::string xmp = "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x:xmpmeta/>";
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        int applied;  // the tag the picture must come out with
    };
    const Case cases[] = {
        {"directory cut before the tag", {good.substr(0, 6 + 8 + 2 + 12 + 6)}, 1},
        {"directory offset past the end", {changed(10, std::string("\x00\x00\x10\x00", 4))}, 1},
        {"directory offset near 4 GiB", {changed(10, "\xFF\xFF\xFF\xFA")}, 1},
        {"entry count past the end", {changed(14, "\xFF\xFF").substr(0, 6 + 8 + 2 + 12)}, 1},
        {"byte order marker IM", {changed(6, "IM")}, 1},
        {"byte order marker XX", {changed(6, "XX")}, 1},
        {"not 42", {changed(8, std::string("\x00\x2B", 2))}, 1},
        {"tag as a LONG", {ExifData(true, {{kOrientationTag, 4, 1, 3}})}, 1},
        {"tag with a count of 2", {ExifData(true, {{kOrientationTag, kExifShort, 2, 3}})}, 1},
        {"value 0", {OrientationExif(0)}, 1},
        {"value 9", {OrientationExif(9)}, 1},
        {"no TIFF header", {std::string("Exif\0\0", 6)}, 1},
        {"an empty APP1", {std::string()}, 1},
        {"XMP before the Exif block", {xmp, good}, 3},
        {"two Exif blocks: the first counts", {OrientationExif(1), good}, 1},
        {"two Exif blocks: the first counts, turned", {good, OrientationExif(1)}, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BmpFile bmp;
        ASSERT_TRUE(Convert(WithApp1(jpeg, test.segments), PictureType::Jpeg, bmp));
        EXPECT_TRUE(ShowsUpright(bmp, stored, test.applied));
    }
}

}  // namespace
}  // namespace drivane::test
