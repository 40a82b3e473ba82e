#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

constexpr int kBlock = 16;  // one 4:2:0 MCU, so flat blocks stay flat

// Rows of flat 16x16 blocks; the last column is one pixel wider, so BMP rows need padding.
struct Blocks {
    std::vector<std::vector<Rgb>> colours;  // [row][column]
    int width() const { return static_cast<int>(colours[0].size()) * kBlock + 1; }
    int height() const { return static_cast<int>(colours.size()) * kBlock; }
    Rgb At(int x, int y) const {
        const int column = std::min(x / kBlock, static_cast<int>(colours[0].size()) - 1);
        return colours[static_cast<std::size_t>(y / kBlock)][static_cast<std::size_t>(column)];
    }
    // Away from block edges, where chroma upsampling blends neighbours.
    bool Inner(int x, int y) const {
        return x % kBlock >= 2 && x % kBlock <= kBlock - 3 && y % kBlock >= 2 && y % kBlock <= kBlock - 3;
    }
    JpegPicture Picture() const {
        JpegPicture picture{.width = width(), .height = height()};
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const Rgb colour = At(x, y);
                picture.samples.insert(picture.samples.end(), {colour.r, colour.g, colour.b});
            }
        }
        return picture;
    }
};

const Blocks kBlocks{{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 255}, {0, 0, 0}, {200, 120, 40}}}};

// A picture with detail everywhere, so that every coefficient matters.
JpegPicture Texture(int width, int height) {
    JpegPicture picture{.width = width, .height = height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.samples.push_back(static_cast<uint8_t>(x * 7 + y * 3));
            picture.samples.push_back(static_cast<uint8_t>((x * y) % 251));
            picture.samples.push_back(static_cast<uint8_t>(x ^ y));
        }
    }
    return picture;
}

// Replaces the big-endian height and width of the SOF marker.
std::string WithSize(std::string jpeg, uint32_t width, uint32_t height) {
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<uint8_t>(jpeg[i + 1]);
        if (static_cast<uint8_t>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no SOF marker";
    return jpeg;
}

std::size_t StartOfScan(const std::string& jpeg) {
    return jpeg.find("\xFF\xDA");
}

using JpegConvertTest = ConvertTest;

TEST_F(JpegConvertTest, ColourBlocksBecomeA24BitBottomUpBmp) {
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeJpeg(kBlocks.Picture()), PictureType::Jpeg, bmp));

    // 49 pixels: 147 bytes of pixels and 1 of padding a row.
    std::string header = "BM";
    AppendLittle32(header, 54 + 148 * 32);
    AppendLittle32(header, 0);
    AppendLittle32(header, 54);
    for (const uint32_t field : {40u, 49u, 32u}) {
        AppendLittle32(header, field);
    }
    AppendLittle16(header, 1);
    AppendLittle16(header, 24);
    for (const uint32_t field : {0u, 148u * 32, 2835u, 2835u, 0u, 0u}) {
        AppendLittle32(header, field);
    }
    EXPECT_EQ(bmp.bytes.substr(0, 54), header);

    for (int y = 0; y < kBlocks.height(); ++y) {
        for (int x = 0; x < kBlocks.width(); ++x) {
            if (kBlocks.Inner(x, y)) {
                ASSERT_LE(Distance(bmp.Pixel(x, y), kBlocks.At(x, y)), 3)
                    << x << "," << y << " " << bmp.Pixel(x, y);
            }
        }
    }
    EXPECT_LE(Distance(bmp.Pixel(48, 8), kBlocks.At(48, 8)), 3) << "the column next to the padding";
}

TEST_F(JpegConvertTest, GreyIsExpandedToEqualChannels) {
    JpegPicture grey{.width = 64, .height = 8, .components = 1};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 64; ++x) {
            grey.samples.push_back(static_cast<uint8_t>(x * 4));
        }
    }
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeJpeg(grey), PictureType::Jpeg, bmp));
    ASSERT_EQ(bmp.bitCount, 24);
    for (int x = 0; x < 64; ++x) {
        const Rgb pixel = bmp.Pixel(x, 3);
        EXPECT_EQ(pixel.r, pixel.g);
        EXPECT_EQ(pixel.g, pixel.b);
        EXPECT_LE(std::abs(pixel.r - x * 4), 2) << x;
    }
}

TEST_F(JpegConvertTest, CmykInksBecomeRgbInBothStorageConventions) {
    struct Ink {
        uint8_t c, m, y, k;
        Rgb expected;
    };
    const std::vector<Ink> inks = {
        {0, 0, 0, 0, {255, 255, 255}},   {255, 0, 0, 0, {0, 255, 255}},   {0, 255, 0, 0, {255, 0, 255}},
        {0, 0, 255, 0, {255, 255, 0}},   {255, 0, 255, 0, {0, 255, 0}},   {0, 0, 0, 255, {0, 0, 0}},
        {0, 0, 0, 128, {127, 127, 127}}, {0, 128, 255, 64, {191, 95, 0}},
    };
    // Adobe's APP14 marker means the channels are stored inverted (255 = no ink); without it, as amounts.
    for (const bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe marker" : "no Adobe marker");
        JpegPicture cmyk{.width = static_cast<int>(inks.size()) * kBlock, .height = kBlock, .components = 4};
        cmyk.adobeMarker = adobe;
        for (int y = 0; y < kBlock; ++y) {
            for (const Ink& ink : inks) {
                for (int x = 0; x < kBlock; ++x) {
                    for (const uint8_t amount : {ink.c, ink.m, ink.y, ink.k}) {
                        cmyk.samples.push_back(adobe ? static_cast<uint8_t>(255 - amount) : amount);
                    }
                }
            }
        }
        BmpFile bmp;
        ASSERT_TRUE(Convert(EncodeJpeg(cmyk), PictureType::Jpeg, bmp));
        for (std::size_t i = 0; i < inks.size(); ++i) {
            const Rgb pixel = bmp.Pixel(static_cast<int>(i) * kBlock + kBlock / 2, kBlock / 2);
            EXPECT_LE(Distance(pixel, inks[i].expected), 3) << "ink " << i << ": " << pixel;
        }
    }
}

TEST_F(JpegConvertTest, ProgressiveGivesTheSamePixelsAsBaseline) {
    JpegPicture picture = Texture(37, 29);
    BmpFile baseline;
    ASSERT_TRUE(Convert(EncodeJpeg(picture), PictureType::Jpeg, baseline));
    picture.progressive = true;
    const std::string progressive = EncodeJpeg(picture);
    ASSERT_NE(progressive.find("\xFF\xC2"), std::string::npos);
    BmpFile bmp;
    ASSERT_TRUE(Convert(progressive, PictureType::Jpeg, bmp));
    EXPECT_TRUE(bmp.bytes == baseline.bytes);
}

TEST_F(JpegConvertTest, CutOffFilesAreIncomplete) {
    for (const bool progressive : {false, true}) {
        JpegPicture picture = Texture(64, 48);
        picture.progressive = progressive;
        const std::string jpeg = EncodeJpeg(picture);
        const std::size_t scan = StartOfScan(jpeg);
        for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{30}, scan, scan + 20,
                                         (scan + jpeg.size()) / 2, jpeg.size() - 3}) {
            EXPECT_TRUE(Refuses(jpeg.substr(0, length), PictureType::Jpeg, "the file is incomplete"))
                << (progressive ? "progressive, " : "baseline, ") << length << " of " << jpeg.size()
                << " bytes";
        }
    }
}

TEST_F(JpegConvertTest, AMissingEndMarkerAloneDoesNotSpoilThePicture) {
    const std::string jpeg = EncodeJpeg(kBlocks.Picture());
    ASSERT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
    BmpFile whole;
    ASSERT_TRUE(Convert(jpeg, PictureType::Jpeg, whole));
    BmpFile cut;
    ASSERT_TRUE(Convert(jpeg.substr(0, jpeg.size() - 2), PictureType::Jpeg, cut));
    EXPECT_TRUE(cut.bytes == whole.bytes);
}

TEST_F(JpegConvertTest, DataThatEndsInsideTheScanIsDamaged) {
    std::string jpeg = EncodeJpeg(Texture(64, 64));
    // An end-of-image marker in the middle of the entropy-coded data: libjpeg would fill the rest with grey.
    jpeg.replace((StartOfScan(jpeg) + jpeg.size()) / 2, 2, "\xFF\xD9");
    EXPECT_TRUE(Refuses(jpeg, PictureType::Jpeg, "the file is damaged"));
}

TEST_F(JpegConvertTest, EndlessProgressiveScansAreRefused) {
    JpegPicture picture = Texture(16, 16);
    picture.progressive = true;
    std::string jpeg = EncodeJpeg(picture);
    // libjpeg only warns about a scan that repeats an earlier one and decodes it again; without a limit a
    // small file could keep the decoder busy for as long as it likes. The first (DC) scan decodes cleanly
    // however often it comes; it ends where the next scan's tables or header begin.
    const std::size_t first = StartOfScan(jpeg);
    const std::size_t end = std::min(jpeg.find("\xFF\xC4", first), jpeg.find("\xFF\xDA", first + 2));
    const std::string scan = jpeg.substr(first, end - first);
    std::string repeated = jpeg;
    for (int i = 0; i < 1000; ++i) {
        repeated.insert(end, scan);
    }
    EXPECT_TRUE(Refuses(repeated, PictureType::Jpeg, "the file is damaged"));
    // A few repeats are within the limit and harmless.
    BmpFile bmp;
    EXPECT_TRUE(Convert(jpeg.insert(end, scan + scan), PictureType::Jpeg, bmp));
}

TEST_F(JpegConvertTest, OtherFilesAreNotJpegPictures) {
    EXPECT_TRUE(Refuses("GIF89a\x01\x00\x01\x00", PictureType::Jpeg, "not a JPEG picture"));
    EXPECT_TRUE(Refuses("\xFF", PictureType::Jpeg, "the file is incomplete"));
    EXPECT_TRUE(Refuses("", PictureType::Jpeg, "the file is empty"));
}

TEST_F(JpegConvertTest, HugeSizesAreRefusedWithoutTakingTheMemory) {
    const std::string baseline = EncodeJpeg(Texture(16, 16));
    JpegPicture progressive = Texture(16, 16);
    progressive.progressive = true;
    const std::string progressiveJpeg = EncodeJpeg(progressive);
    // 3 * 65000 * 65000 bytes do not fit a BMP's 32-bit file size.
    EXPECT_TRUE(Refuses(WithSize(baseline, 65000, 65000), PictureType::Jpeg, "the picture is too large"));
    // 22000 x 22000 has more pixels than we take (a 206-byte arithmetic-coded file can claim that much).
    EXPECT_TRUE(Refuses(WithSize(baseline, 22000, 22000), PictureType::Jpeg, "the picture is too large"));
    // 16384 x 16384 fits; a baseline decoder holds only a few rows and runs out of data at once.
    EXPECT_TRUE(Refuses(WithSize(baseline, 16384, 16384), PictureType::Jpeg, "the file is damaged"));
    // A progressive one would need 768 MB of coefficients (4:2:0) before the first row: libjpeg's own
    // memory limit refuses it.
    EXPECT_TRUE(Refuses(WithSize(progressiveJpeg, 16384, 16384), PictureType::Jpeg,
                        "the progressive picture needs more than 512 MB of memory to decode"));
}

}  // namespace
}  // namespace drivane::test
