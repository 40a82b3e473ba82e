#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ExifSegments.h"
#include "PictureEncoders.h"
#include "platform/LittleEndian.h"

// Pictures made for the converter tests (with the shared JPEG, GIF, PNG and WebP encoders, or byte by byte
// for BMP) and a reader for the BMP files it writes.
namespace drivane::test {

using pictures::EncodeGif;
using pictures::EncodeJpeg;
using pictures::EncodePng;
using pictures::EncodeWebp;
using pictures::EncodeWebpAnimation;
using pictures::ExifData;
using pictures::ExifEntry;
using pictures::GifFrame;
using pictures::GifPicture;
using pictures::JpegPicture;
using pictures::kExifShort;
using pictures::kOrientationTag;
using pictures::OrientationExif;
using pictures::PngPicture;
using pictures::Rgb;
using pictures::WebpPicture;
using pictures::WithApp1;

// Largest difference of one channel.
int Distance(Rgb a, Rgb b);

// A BMP file as written, with the fields of its 40-byte info header.
struct BmpFile {
    std::string bytes;
    uint32_t fileSize = 0;
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> masks;  // after the header, with BI_BITFIELDS
    std::string palette;          // the colour table's bytes

    std::size_t stride() const { return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4; }
    // Stored row of picture row `y` (counted from the top), padding included.
    std::string Row(int y) const;
    Rgb Pixel(int x, int y) const;  // 24-bit files
};
// Reads `path` and checks what every BMP we write must be: signature, sizes that agree with each other and
// with the file, a 40-byte bottom-up header with one plane, and zero padding bytes.
::testing::AssertionResult ReadBmp(const std::string& path, BmpFile& bmp);

// A BMP input, byte by byte: file header, info header of `headerSize` bytes (12 for OS/2), masks, colour
// table, then `pixels` exactly as given.
struct BmpInput {
    uint32_t headerSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> masks{};  // inside headers of 52 bytes and more, after a 40-byte one
    std::vector<Rgb> palette{};
    std::string pixels{};

    std::string Bytes() const;
};

// A 2x2 grey 24-bit BMP file, for tests in which the picture itself does not matter.
std::string SmallBmp();

}  // namespace drivane::test
