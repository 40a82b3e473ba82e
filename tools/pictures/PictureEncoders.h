#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// JPEG and GIF pictures made with libjpeg's and giflib's own encoders, for the tests, the benchmarks and the
// sample pictures: Qt reads GIF but cannot write it, and its JPEG writer has no CMYK, grey or progressive
// control.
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

// Writes the bytes as the whole file; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace drivane::pictures
