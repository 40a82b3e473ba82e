#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

uint32_t ReadBig32(const std::string& bytes, std::size_t at) {
    return uint32_t{static_cast<uint8_t>(bytes[at])} << 24 |
           uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16 |
           uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8 | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
}

std::string Big32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A whole chunk: length, type, data and the CRC over type and data.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Big32(static_cast<uint32_t>(data.size())) + body + Big32(crc);
}

// Where the first chunk of `type` starts (its length field), or npos.
std::size_t FindChunk(const std::string& png, const std::string& type) {
    for (std::size_t at = 8; at + 8 <= png.size(); at += 12 + ReadBig32(png, at)) {
        if (png.compare(at + 4, 4, type) == 0) {
            return at;
        }
    }
    return std::string::npos;
}

std::string ChunkData(const std::string& png, const std::string& type) {
    const std::size_t at = FindChunk(png, type);
    return png.substr(at + 8, ReadBig32(png, at));
}

// The file with its header's fields replaced (and its CRC made right again).
std::string WithHeader(const std::string& png, uint32_t width, uint32_t height, int colourType,
                       bool interlaced) {
    std::string header = ChunkData(png, "IHDR");
    header.replace(0, 8, Big32(width) + Big32(height));
    header[9] = static_cast<char>(colourType);
    header[12] = interlaced ? 1 : 0;
    return png.substr(0, 8) + Chunk("IHDR", header) + png.substr(8 + 25);
}

// Every chunk from `type` on, whole.
std::string From(const std::string& png, const std::string& type) {
    return png.substr(FindChunk(png, type));
}

// 3 x 2 RGBA, 16 bits a sample, with opaque, half-transparent and invisible pixels.
PngPicture TransparentPng() {
    PngPicture picture{.width = 3, .height = 2, .colourType = 6, .bitDepth = 16};
    picture.samples = {0xFF00, 0x8012, 0x00FF, 0xFFFF,  // orange, opaque
                       0x1234, 0xABCD, 0xFEDC, 0x8000,  // about half
                       0xFFFF, 0xFFFF, 0xFFFF, 0x0000,  // white, invisible
                       0x0000, 0x0000, 0xFFFF, 0xFFFF,  // blue
                       0xC8C8, 0x6464, 0x3232, 0x3300,  // a fifth
                       0x0101, 0x0202, 0x0303, 0xFFFF};
    return picture;
}

// The picture above as it must show: the high byte of each sample, weighted by its alpha, over black.
const std::vector<std::vector<Rgb>> kTransparentPngShown = {{{255, 128, 0}, {9, 86, 127}, {0, 0, 0}},
                                                            {{0, 0, 255}, {40, 20, 10}, {1, 2, 3}}};

void ExpectPngPixels(const BmpFile& bmp, const std::vector<std::vector<Rgb>>& rows) {
    ASSERT_EQ(bmp.bitCount, 24);
    ASSERT_EQ(bmp.height, static_cast<int>(rows.size()));
    ASSERT_EQ(bmp.width, static_cast<int>(rows[0].size()));
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            EXPECT_EQ(bmp.Pixel(x, y), rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << "at " << x << "," << y;
        }
    }
}

using PngConvertTest = ConvertTest;

TEST_F(PngConvertTest, SamplesLoseTheirLowByteAndTransparencyShowsBlack) {
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "sequential");
        PngPicture picture = TransparentPng();
        picture.interlaced = interlaced;
        BmpFile bmp;
        ASSERT_TRUE(Convert(EncodePng(picture), PictureType::Png, bmp));
        ExpectPngPixels(bmp, kTransparentPngShown);
    }
    // A palette with its own alpha: index 2 is past tRNS and opaque.
    PngPicture indexed{.width = 3, .height = 1, .colourType = 3, .bitDepth = 2};
    indexed.palette = {{200, 100, 50}, {10, 20, 30}, {7, 8, 9}};
    indexed.paletteAlpha = {0, 51};
    indexed.samples = {0, 1, 2};
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodePng(indexed), PictureType::Png, bmp));
    ExpectPngPixels(bmp, {{{0, 0, 0}, {2, 4, 6}, {7, 8, 9}}});
}

TEST_F(PngConvertTest, AnAnimationShowsItsDefaultImage) {
    // The default image, then a second frame of other colours in the animation chunks that follow it.
    const std::string still = EncodePng(TransparentPng());
    PngPicture other = TransparentPng();
    for (uint16_t& sample : other.samples) {
        sample = 0x7777;
    }
    const std::string second = EncodePng(other);
    const std::string frameControl =
        Big32(0) + Big32(3) + Big32(2) + Big32(0) + Big32(0) + std::string(6, '\0');
    const std::string animated = still.substr(0, 33) + Chunk("acTL", Big32(2) + Big32(0)) +
                                 Chunk("fcTL", frameControl) + Chunk("IDAT", ChunkData(still, "IDAT")) +
                                 Chunk("fcTL", Big32(1) + frameControl.substr(4)) +
                                 Chunk("fdAT", Big32(2) + ChunkData(second, "IDAT")) + Chunk("IEND", "");
    BmpFile bmp;
    ASSERT_TRUE(Convert(animated, PictureType::Png, bmp));
    ExpectPngPixels(bmp, kTransparentPngShown);
}

TEST_F(PngConvertTest, CutShortAndBrokenFilesAreRefused) {
    PngPicture picture = TransparentPng();
    picture.compression = 0;  // stored blocks: the picture data is long enough to cut inside it
    const std::string png = EncodePng(picture);
    const std::size_t idat = FindChunk(png, "IDAT");
    const std::size_t iend = FindChunk(png, "IEND");
    const std::string head = png.substr(0, idat);
    const std::string idatData = ChunkData(png, "IDAT");
    std::string badCrc = png;
    badCrc[iend - 1] ^= 1;  // the last byte of IDAT's CRC
    std::string badText = Chunk("tEXt", std::string("Title\0x", 7));
    badText.back() ^= 1;
    std::string badAdler = idatData;
    badAdler.back() ^= 1;  // zlib's own checksum of the picture data
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut in the signature", png.substr(0, 3), "the file is incomplete"},
        {"cut in the header", png.substr(0, 20), "the file is incomplete"},
        {"cut in the picture data", png.substr(0, idat + 8 + idatData.size() / 2), "the file is incomplete"},
        {"cut before the picture data's CRC", png.substr(0, iend - 4), "the file is incomplete"},
        {"a wrong CRC in the picture data", badCrc, "the file is damaged"},
        {"a wrong CRC in a text chunk", head + badText + From(png, "IDAT"), "the file is damaged"},
        {"a wrong zlib checksum", head + Chunk("IDAT", badAdler) + Chunk("IEND", ""), "the file is damaged"},
        {"colour type 5", WithHeader(png, 3, 2, 5, false), "the file is damaged"},
        {"no picture data", head + Chunk("IEND", ""), "the file is damaged"},
        {"a JPEG", "\xFF\xD8\xFF\xE0", "not a PNG picture"},
    };
    for (const auto& test : cases) {
        EXPECT_TRUE(Refuses(test.bytes, PictureType::Png, test.reason)) << test.name;
    }
    // Everything after the picture data cannot change the picture: a file without its end marker shows.
    BmpFile bmp;
    ASSERT_TRUE(Convert(png.substr(0, iend), PictureType::Png, bmp));
    ExpectPngPixels(bmp, kTransparentPngShown);
}

TEST_F(PngConvertTest, HugeHeadersAreRefusedBeforeTheirPicturesAreDecoded) {
    const std::string png = EncodePng(TransparentPng());
    EXPECT_TRUE(
        Refuses(WithHeader(png, (1u << 20) + 1, 1, 6, false), PictureType::Png, "the picture is too large"));
    EXPECT_TRUE(
        Refuses(WithHeader(png, 20000, 20000, 6, false), PictureType::Png, "the picture is too large"));
    // Interlaced pictures are decoded whole: 16384 x 8200 RGBA takes 537 MB.
    EXPECT_TRUE(Refuses(WithHeader(png, 16384, 8200, 6, true), PictureType::Png,
                        "the interlaced picture needs more than 512 MB of memory to decode"));
}

}  // namespace
}  // namespace drivane::test
