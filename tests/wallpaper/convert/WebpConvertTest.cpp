#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

// 3 x 2 with opaque, half-transparent and invisible pixels, and how it must show: over black.
WebpPicture TransparentWebp() {
    return {.width = 3, .height = 2, .rgba = {255, 128, 0,   255, 18,  171, 254, 128, 255, 255, 255, 0,  //
                                              0,   0,   255, 255, 200, 100, 50,  51,  1,   2,   3,   255}};
}
const std::vector<Rgb> kTransparentWebpShown = {{255, 128, 0}, {9, 86, 127}, {0, 0, 0},
                                                {0, 0, 255},   {40, 20, 10}, {1, 2, 3}};

// A noisy picture, so that even lossy compression leaves a file of several of the converter's reads.
WebpPicture NoisyPicture(bool alpha) {
    WebpPicture picture{.width = 640, .height = 480, .lossless = false, .quality = 100};
    std::minstd_rand noise(3);
    for (int i = 0; i < picture.width * picture.height; ++i) {
        for (int c = 0; c < 3; ++c) {
            picture.rgba.push_back(static_cast<uint8_t>(noise()));
        }
        picture.rgba.push_back(alpha ? static_cast<uint8_t>(i / picture.width) : 255);
    }
    return picture;
}

// The transparent picture, then a grey frame (libwebp would make a still of two equal frames).
std::string TwoFrameAnimation() {
    WebpPicture grey = TransparentWebp();
    grey.rgba.assign(grey.rgba.size(), 0x77);
    return EncodeWebpAnimation({TransparentWebp(), grey});
}

void ExpectWebpPixels(const BmpFile& bmp, int width, int height, const std::vector<Rgb>& pixels) {
    ASSERT_EQ(bmp.bitCount, 24);
    ASSERT_EQ(bmp.width, width);
    ASSERT_EQ(bmp.height, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(bmp.Pixel(x, y), pixels[static_cast<std::size_t>(y * width + x)])
                << "at " << x << "," << y;
        }
    }
}

// What libwebp makes of the file in one go, over black.
std::vector<Rgb> DecodedWhole(const std::string& webp) {
    int width = 0;
    int height = 0;
    uint8_t* rgba =
        WebPDecodeRGBA(reinterpret_cast<const uint8_t*>(webp.data()), webp.size(), &width, &height);
    std::vector<Rgb> pixels;
    for (int i = 0; rgba != nullptr && i < width * height; ++i) {
        const uint8_t* p = rgba + i * 4;
        const auto over = [&](int c) { return static_cast<uint8_t>((p[c] * p[3] + 127) / 255); };
        pixels.push_back({over(0), over(1), over(2)});
    }
    WebPFree(rgba);
    return pixels;
}

// The file with a little-endian field of `bytes` bytes at `at` replaced.
std::string WithField(std::string webp, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        webp[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return webp;
}

// An extended file's canvas, counted from one as stored.
std::string WithCanvas(const std::string& webp, uint32_t width, uint32_t height) {
    return WithField(WithField(webp, 24, width - 1, 3), 27, height - 1, 3);
}

using WebpConvertTest = ConvertTest;

TEST_F(WebpConvertTest, LosslessPicturesKeepTheirPixelsOverBlack) {
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeWebp(TransparentWebp()), PictureType::Webp, bmp));
    ExpectWebpPixels(bmp, 3, 2, kTransparentWebpShown);
}

TEST_F(WebpConvertTest, LargeLossyPicturesComeOutAsLibwebpDecodesThemWhole) {
    // Several reads' worth of file, so rows are passed on while later ones are still being decoded.
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        const std::string webp = EncodeWebp(NoisyPicture(alpha));
        ASSERT_GT(webp.size(), 200'000u);
        BmpFile bmp;
        ASSERT_TRUE(Convert(webp, PictureType::Webp, bmp));
        ExpectWebpPixels(bmp, 640, 480, DecodedWhole(webp));
    }
}

TEST_F(WebpConvertTest, AnAnimationShowsItsFirstFrame) {
    const std::string animation = TwoFrameAnimation();
    ASSERT_EQ(animation.compare(12, 4, "VP8X"), 0);
    BmpFile bmp;
    ASSERT_TRUE(Convert(animation, PictureType::Webp, bmp));
    ExpectWebpPixels(bmp, 3, 2, kTransparentWebpShown);
}

TEST_F(WebpConvertTest, CutShortAndBrokenFilesAreRefused) {
    const std::string lossless = EncodeWebp(TransparentWebp());
    const std::string lossy = EncodeWebp(NoisyPicture(false));
    const std::string animation = TwoFrameAnimation();
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut in the form type", lossless.substr(0, 10), "the file is incomplete"},
        {"cut in the header", lossless.substr(0, 22), "the file is incomplete"},
        {"lossless, cut in its data", lossless.substr(0, lossless.size() - 3), "the file is incomplete"},
        {"lossy, cut in its data", lossy.substr(0, lossy.size() / 2), "the file is incomplete"},
        {"animation, cut in a frame", animation.substr(0, animation.size() - 5), "the file is incomplete"},
        {"lossless, a wrong signature byte", WithField(lossless, 20, 0x2E, 1), "the file is damaged"},
        {"lossy, a wrong start code", WithField(lossy, 23, 0x9E, 1), "the file is damaged"},
        {"a RIFF sound", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), "not a WebP picture"},
        {"a PNG", "\x89PNG\r\n\x1A\n", "not a WebP picture"},
    };
    for (const auto& test : cases) {
        EXPECT_TRUE(Refuses(test.bytes, PictureType::Webp, test.reason)) << test.name;
    }
}

TEST_F(WebpConvertTest, HugeHeadersAreRefusedBeforeTheirPicturesAreDecoded) {
    const std::string animation = TwoFrameAnimation();
    EXPECT_TRUE(Refuses(WithCanvas(animation, 16384, 16385), PictureType::Webp, "the picture is too large"));
    // Two canvases of 81 megapixels, four bytes each.
    EXPECT_TRUE(Refuses(WithCanvas(animation, 9000, 9000), PictureType::Webp,
                        "the animation needs more than 512 MB of memory to decode"));
    // A lossless header: 14 bits each for width - 1 and height - 1, then the alpha hint; 16384 x 16384.
    const std::string lossless = EncodeWebp(TransparentWebp());
    EXPECT_TRUE(Refuses(WithField(lossless, 21, 0x3FFF | 0x3FFF << 14 | 1 << 28, 4), PictureType::Webp,
                        "the lossless picture needs more than 512 MB of memory to decode"));
}

}  // namespace
}  // namespace drivane::test
