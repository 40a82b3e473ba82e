#pragma once

#include <cstdint>

// The numbers of the BMP file format that the reader and the writer share.
namespace drivane::convert::bmp {

constexpr uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;  // Windows CE: BI_BITFIELDS with a fourth (alpha) mask

}  // namespace drivane::convert::bmp
