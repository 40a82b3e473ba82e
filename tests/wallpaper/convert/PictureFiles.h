#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PictureEncoders.h"
#include "platform/LittleEndian.h"

// Pictures made for the converter tests (with the shared JPEG and GIF encoders, or byte by byte for BMP) and
// a reader for the BMP files it writes.
namespace drivane::test {

using pictures::EncodeGif;
using pictures::EncodeJpeg;
using pictures::GifFrame;
using pictures::GifPicture;
using pictures::JpegPicture;
using pictures::Rgb;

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

// One entry of an Exif block's first directory; a SHORT value goes in the first two bytes of `value`'s
// field, as the format stores it.
struct ExifEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};
inline constexpr uint16_t kOrientationTag = 0x0112;
inline constexpr uint16_t kExifShort = 3;
// The data of a JPEG APP1 Exif segment: "Exif\0\0", a TIFF header in the given byte order ("MM" big-endian,
// "II" little-endian) and the first directory right after it.
std::string ExifData(bool bigEndian, const std::vector<ExifEntry>& entries);
// An Exif block whose only entry is an Orientation tag of `value`.
std::string OrientationExif(uint16_t value, bool bigEndian = true);
// The JPEG with one APP1 segment for each of `segments` (their data) right after its SOI marker, in order.
std::string WithApp1(const std::string& jpeg, const std::vector<std::string>& segments);

// A 2x2 grey 24-bit BMP file, for tests in which the picture itself does not matter.
std::string SmallBmp();

}  // namespace drivane::test
