#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// JPEG, GIF, PNG and WebP pictures made with libjpeg's, giflib's, libpng's and libwebp's own encoders, for
// the tests, the benchmarks and the sample pictures: Qt reads GIF but cannot write it, its JPEG writer has no
// CMYK, grey or progressive control, its PNG writer no choice of colour type, bit depth or interlacing, and
// it has no WebP writer at all.
namespace drivane::pictures {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

struct JpegPicture {
    int width = 0;
    int height = 0;
    int components = 3;              // 1: grey, 3: RGB, 4: CMYK as stored
    std::vector<uint8_t> samples{};  // rows top to bottom
    int quality = 100;
    bool progressive = false;
    bool adobeMarker = true;  // CMYK only: whether the APP14 marker is written
};
// The JPEG file's bytes; empty when libjpeg fails.
std::string EncodeJpeg(const JpegPicture& picture);

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<Rgb> localMap{};           // none when empty
    std::vector<uint8_t> indexes{};        // rows top to bottom, as displayed
    std::vector<int> transparentBefore{};  // one Graphics Control Extension before the frame for each
                                           // (-1: none transparent)
};
struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> globalMap{};  // none when empty
    std::vector<GifFrame> frames{};
};
// The GIF89a file's bytes; empty when giflib fails.
std::string EncodeGif(const GifPicture& picture);

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = 2;  // as in the file: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples{};  // rows top to bottom, each pixel's channels in the file's order
    std::vector<Rgb> palette{};
    std::vector<uint8_t> paletteAlpha{};  // the palette's tRNS chunk; none when empty
    int compression = 6;                  // zlib's level
};
// The PNG file's bytes; empty when libpng fails.
std::string EncodePng(const PngPicture& picture);

struct WebpPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba{};  // rows top to bottom; an alpha below 255 anywhere keeps the alpha
    bool lossless = true;
    int quality = 90;  // lossy: the picture's quality; lossless: the effort spent on compression
    int method = 4;    // 0 (fast) to 6 (small)
};
// The still WebP file's bytes; empty when libwebp fails.
std::string EncodeWebp(const WebpPicture& picture);
// An animation of the pictures (all of one size), a tenth of a second each; empty when libwebp fails.
std::string EncodeWebpAnimation(const std::vector<WebpPicture>& frames);

// Writes the bytes as the whole file; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace drivane::pictures
