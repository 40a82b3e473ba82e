#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

const std::vector<Rgb> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// The colour table as the converter writes it: blue, green, red, 0.
std::string TableBytes(const std::vector<Rgb>& palette) {
    std::string bytes;
    for (const Rgb& colour : palette) {
        bytes +=
            {static_cast<char>(colour.b), static_cast<char>(colour.g), static_cast<char>(colour.r), '\0'};
    }
    return bytes;
}

std::string Repeat(const std::string& row, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += row;
    }
    return out;
}

struct DepthCase {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<Rgb> palette;
    // Three stored rows (bottom first) of a 3-pixel-wide picture, padding included; the converter must
    // write them back unchanged.
    std::vector<std::string> rows;
};

const std::vector<DepthCase> kDepths = {
    // 1 bit with both entries, then 4 and 8 bits with fewer entries than the depth allows (biClrUsed).
    {"1 bit",
     1,
     0,
     {},
     {{0, 0, 0}, {255, 255, 255}},
     {{"\xA0\0\0\0", 4}, {"\x40\0\0\0", 4}, {"\xE0\0\0\0", 4}}},
    {"4 bits", 4, 0, {}, kPalette, {{"\x01\x20\0\0", 4}, {"\x34\x00\0\0", 4}, {"\x44\x40\0\0", 4}}},
    {"8 bits", 8, 0, {}, kPalette, {{"\x00\x01\x02\0", 4}, {"\x03\x04\x00\0", 4}, {"\x04\x04\x04\0", 4}}},
    {"16 bits 5-5-5",
     16,
     0,
     {},
     {},
     {{"\x1F\x00\xE0\x03\x00\x7C\0\0", 8},
      {"\xFF\x7F\x00\x00\x10\x42\0\0", 8},
      {"\x01\x02\x03\x04\x05\x06\0\0", 8}}},
    {"16 bits 5-6-5 bitfields",
     16,
     3,
     {0xF800, 0x07E0, 0x001F},
     {},
     {{"\x1F\x00\xE0\x07\x00\xF8\0\0", 8},
      {"\xFF\xFF\x00\x00\x10\x84\0\0", 8},
      {"\x01\x82\x03\x84\x05\x86\0\0", 8}}},
    {"24 bits",
     24,
     0,
     {},
     {},
     {{"\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12},
      {"\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\0\0\0", 12},
      {"\x10\x20\x30\x40\x50\x60\x70\x80\x90\0\0\0", 12}}},
    {"32 bits",
     32,
     0,
     {},
     {},
     {{"\x01\x02\x03\x00\x04\x05\x06\x00\x07\x08\x09\x00", 12},
      {"\xFF\x00\x00\x00\x00\xFF\x00\x00\x00\x00\xFF\x00", 12},
      {"\x10\x20\x30\x00\x40\x50\x60\x00\x70\x80\x90\x00", 12}}},
    {"32 bits bitfields",
     32,
     3,
     {0x000000FF, 0x0000FF00, 0x00FF0000},
     {},
     {{"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12},
      {"\xFF\x00\x00\x80\x00\xFF\x00\x80\x00\x00\xFF\x80", 12},
      {"\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12}}},
};

using BmpConvertTest = ConvertTest;

TEST_F(BmpConvertTest, EachDepthIsWrittenBackWithItsPaletteOrMasks) {
    for (const DepthCase& depth : kDepths) {
        SCOPED_TRACE(depth.name);
        BmpInput input{.width = 3, .height = 3, .bitCount = depth.bitCount, .compression = depth.compression};
        input.palette = depth.palette;
        input.coloursUsed = static_cast<uint32_t>(depth.palette.size());
        input.masks = depth.masks;
        for (const std::string& row : depth.rows) {
            input.pixels += row;
        }
        BmpFile bmp;
        ASSERT_TRUE(Convert(input.Bytes(), PictureType::Bmp, bmp));
        EXPECT_EQ(bmp.width, 3);
        EXPECT_EQ(bmp.height, 3);
        EXPECT_EQ(bmp.bitCount, depth.bitCount);
        EXPECT_EQ(bmp.compression, depth.compression);
        EXPECT_EQ(bmp.masks, depth.masks);
        EXPECT_EQ(bmp.palette, TableBytes(depth.palette));
        const bool fullTable = depth.palette.size() == (std::size_t{1} << depth.bitCount);
        EXPECT_EQ(bmp.coloursUsed, fullTable ? 0 : depth.palette.size());
        EXPECT_EQ(bmp.bytes.substr(38, 8), input.Bytes().substr(38, 8)) << "resolution kept";
        EXPECT_TRUE(bmp.bytes.substr(bmp.dataOffset) == input.pixels);
    }
}

TEST_F(BmpConvertTest, UnusedBitsOfPlainSixteenAndThirtyTwoBitPixelsAreCleared) {
    // Viewers may take them for alpha and show the wallpaper partly transparent.
    BmpInput input{.width = 1, .height = 2, .bitCount = 32};
    input.pixels = std::string("\x01\x02\x03\xFF\x04\x05\x06\x80", 8);
    BmpFile bmp;
    ASSERT_TRUE(Convert(input.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.bytes.substr(bmp.dataOffset), std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8));

    input = BmpInput{.width = 2, .height = 1, .bitCount = 16};
    input.pixels = std::string("\xFF\xFF\x34\x92", 4);
    ASSERT_TRUE(Convert(input.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.bytes.substr(bmp.dataOffset), std::string("\xFF\x7F\x34\x12", 4));
}

TEST_F(BmpConvertTest, TopDownRowsAreWrittenBottomUp) {
    BmpInput input{.width = 2, .height = -3, .bitCount = 24};
    const std::vector<std::string> top = {{"\x01\x01\x01\x02\x02\x02\0\0", 8},
                                          {"\x03\x03\x03\x04\x04\x04\0\0", 8},
                                          {"\x05\x05\x05\x06\x06\x06\0\0", 8}};
    input.pixels = top[0] + top[1] + top[2];
    BmpFile bmp;
    ASSERT_TRUE(Convert(input.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.height, 3);
    EXPECT_EQ(bmp.Row(0), top[0]);
    EXPECT_EQ(bmp.Row(2), top[2]);
    EXPECT_EQ(bmp.Pixel(1, 1), (Rgb{4, 4, 4}));
}

TEST_F(BmpConvertTest, OlderAndNewerHeadersBecomeTheFortyByteOne) {
    // OS/2's 12-byte header with a three-byte-an-entry colour table.
    BmpInput os2{.headerSize = 12, .width = 3, .height = 2, .bitCount = 8};
    os2.palette = kPalette;
    os2.pixels = std::string("\x00\x01\x02\0\x03\x04\x00\0", 8);
    // A palette shorter than 2^8 entries: the pixels start where the file header says.
    BmpFile bmp;
    ASSERT_TRUE(Convert(os2.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.palette, TableBytes(kPalette));
    EXPECT_EQ(bmp.coloursUsed, kPalette.size());
    EXPECT_EQ(bmp.bytes.substr(bmp.dataOffset), os2.pixels);

    // A V5 header with 32-bit bitfields and an alpha mask: the colour masks stay, alpha and ICC data go.
    BmpInput v5{.headerSize = 124, .width = 2, .height = 1, .bitCount = 32, .compression = 3};
    v5.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    v5.pixels = std::string("\x01\x02\x03\x80\x04\x05\x06\xFF", 8);
    ASSERT_TRUE(Convert(v5.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.compression, 3u);
    EXPECT_EQ(bmp.masks, (std::vector<uint32_t>{0x00FF0000, 0x0000FF00, 0x000000FF}));
    EXPECT_EQ(bmp.bytes.substr(bmp.dataOffset), v5.pixels);

    BmpInput v4{.headerSize = 108, .width = 1, .height = 1, .bitCount = 24};
    v4.pixels = std::string("\x0A\x0B\x0C\0", 4);
    ASSERT_TRUE(Convert(v4.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.compression, 0u);
    EXPECT_EQ(bmp.Pixel(0, 0), (Rgb{0x0C, 0x0B, 0x0A}));
}

TEST_F(BmpConvertTest, RunLengthDataIsDecodedAtItsOwnDepth) {
    // 6x4, 8 bits. Bottom row: a run and a literal; next row: a delta skipping two pixels and a row; the
    // top row ends early at the end-of-bitmap. Skipped pixels are index 0.
    BmpInput rle8{.width = 6, .height = 4, .bitCount = 8, .compression = 1};
    rle8.palette = kPalette;
    rle8.coloursUsed = 5;
    rle8.pixels = std::string(
        "\x03\x01"                  // 3 x index 1
        "\x00\x03\x02\x03\x04\x00"  // literal 2, 3, 4 (padded to a word)
        "\x00\x00"                  // end of line
        "\x02\x04"                  // 2 x index 4
        "\x00\x02\x02\x01"          // delta: 2 right, 1 up
        "\x01\x03"                  // 1 x index 3, at x = 4 of the top row but one
        "\x00\x00"                  // end of line
        "\x02\x02"                  // 2 x index 2 on the top row
        "\x00\x01",                 // end of bitmap
        24);
    BmpFile bmp;
    ASSERT_TRUE(Convert(rle8.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.compression, 0u);
    EXPECT_EQ(bmp.bitCount, 8);
    EXPECT_EQ(bmp.palette, TableBytes(kPalette));
    const std::string expected8 = std::string("\x01\x01\x01\x02\x03\x04\0\0", 8) +  // bottom
                                  std::string("\x04\x04\x00\x00\x00\x00\0\0", 8) +  // left by the delta
                                  std::string("\x00\x00\x00\x00\x03\x00\0\0", 8) +  // landed at x = 4
                                  std::string("\x02\x02\x00\x00\x00\x00\0\0", 8);   // top, ended early
    EXPECT_TRUE(bmp.bytes.substr(bmp.dataOffset) == expected8);

    // 5x2, 4 bits: runs alternate their two nibbles; a literal of 5 pixels takes 3 bytes, padded to 4.
    BmpInput rle4{.width = 5, .height = 2, .bitCount = 4, .compression = 2};
    rle4.palette = kPalette;
    rle4.coloursUsed = 5;
    rle4.pixels = std::string(
        "\x05\x12"                  // 1 2 1 2 1
        "\x00\x00"                  // end of line
        "\x00\x05\x34\x24\x40\x00"  // literal 3 4 2 4 4
        "\x00\x01",                 // end of bitmap
        12);
    ASSERT_TRUE(Convert(rle4.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.bitCount, 4);
    EXPECT_TRUE(bmp.bytes.substr(bmp.dataOffset) == std::string("\x12\x12\x10\0\x34\x24\x40\0", 8));
}

TEST_F(BmpConvertTest, DamagedRunLengthDataNeverWritesOutsideThePicture) {
    const auto rle8 = [](const std::string& data) {
        BmpInput input{.width = 4, .height = 2, .bitCount = 8, .compression = 1};
        input.palette = kPalette;
        input.coloursUsed = 5;
        input.pixels = data;
        return input.Bytes();
    };
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"run past the row end", {"\x05\x01\x00\x01", 4}},
        {"literal past the row end", {"\x00\x05\x01\x01\x01\x01\x01\x00\x00\x01", 10}},
        {"delta past the right edge", {"\x00\x02\x05\x00\x00\x01", 6}},
        {"delta past the top", {"\x00\x02\x00\x03\x00\x01", 6}},
        {"pixels above the top row", {"\x00\x00\x00\x00\x01\x01\x00\x01", 8}},
        {"index beyond the palette", {"\x02\x05\x00\x01", 4}},
    };
    for (const auto& [name, data] : damaged) {
        EXPECT_TRUE(Refuses(rle8(data), PictureType::Bmp, "the file is damaged")) << name;
    }
    EXPECT_TRUE(Refuses(rle8({"\x02\x01\x00", 3}), PictureType::Bmp, "the file is incomplete"));
    EXPECT_TRUE(Refuses(rle8({"\x00\x04\x01\x01", 4}), PictureType::Bmp, "the file is incomplete"));
}

TEST_F(BmpConvertTest, BrokenHeadersAndDataAreRefused) {
    BmpInput good{.width = 3, .height = 2, .bitCount = 8};
    good.palette = kPalette;
    good.coloursUsed = 5;
    good.pixels = Repeat(std::string("\x01\x02\x03\0", 4), 2);
    const std::string bytes = good.Bytes();

    const auto with = [&](auto change) {
        BmpInput input = good;
        change(input);
        return input.Bytes();
    };
    std::string headerSize66 = bytes;
    headerSize66[14] = 66;
    const std::vector<std::tuple<const char*, std::string, const char*>> cases = {
        {"pixel data cut short", bytes.substr(0, bytes.size() - 5), "the file is incomplete"},
        {"header cut short", bytes.substr(0, 30), "the file is incomplete"},
        {"colour table cut short", bytes.substr(0, 60), "the file is incomplete"},
        {"zero width", with([](BmpInput& b) { b.width = 0; }), "the file is damaged"},
        {"negative width", with([](BmpInput& b) { b.width = -3; }), "the file is damaged"},
        {"zero height", with([](BmpInput& b) { b.height = 0; }), "the file is damaged"},
        {"two planes", with([](BmpInput& b) { b.planes = 2; }), "the file is damaged"},
        {"unknown header size", headerSize66, "the file is damaged"},
        {"index beyond the palette", with([](BmpInput& b) { b.pixels[1] = 5; }), "the file is damaged"},
        {"top-down run-length data", with([](BmpInput& b) { b.height = -2, b.compression = 1; }),
         "the file is damaged"},
        {"run-length at 24 bits", with([](BmpInput& b) { b.compression = 1, b.bitCount = 24; }),
         "the file is damaged"},
        {"embedded JPEG", with([](BmpInput& b) { b.compression = 4, b.bitCount = 0; }),
         "BMP pictures of this kind are not supported"},
        {"2 bits a pixel", with([](BmpInput& b) { b.bitCount = 2; }),
         "BMP pictures of this kind are not supported"},
        {"a GIF", "GIF89a\x01\x00\x01\x00", "not a BMP picture"},
    };
    for (const auto& [name, data, reason] : cases) {
        EXPECT_TRUE(Refuses(data, PictureType::Bmp, reason)) << name;
    }
}

TEST_F(BmpConvertTest, HugeSizesAreRefusedBeforeAnythingIsAllocated) {
    // 100000 x 100000 is beyond any picture we take; 40000 x 40000 at 24 bits would need a 4.8 GB file;
    // 30000 x 30000 has more pixels than we take. 16384 x 16384 fits, but the file holds none of its 768 MB
    // of pixels.
    const std::vector<std::tuple<int32_t, int32_t, const char*>> sizes = {
        {100000, 100000, "the picture is too large"},
        {40000, -40000, "the picture is too large"},
        {30000, 30000, "the picture is too large"},
        {16384, 16384, "the file is incomplete"},
    };
    for (const auto& [width, height, reason] : sizes) {
        BmpInput input{.width = width, .height = height, .bitCount = 24};
        input.pixels = "\x01\x02\x03";
        EXPECT_TRUE(Refuses(input.Bytes(), PictureType::Bmp, reason)) << width << "x" << height;
    }
    // The limit is on pixels, not on one side: a long strip is taken.
    BmpInput strip{.width = 100000, .height = 1, .bitCount = 24};
    strip.pixels = std::string(300000, '\x7F');
    BmpFile bmp;
    ASSERT_TRUE(Convert(strip.Bytes(), PictureType::Bmp, bmp));
    EXPECT_EQ(bmp.width, 100000);
}

}  // namespace
}  // namespace drivane::test
