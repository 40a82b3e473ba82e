#pragma once

#include <cstdint>
#include <string>
#include <vector>

// HEIC and AVIF pictures made with libheif's own encoders (x265, aom), for the tests and the benchmarks. Kept
// apart from the JPEG and GIF encoders: only the programs that make HEIF pictures need libheif's encoders.
namespace drivane::pictures {

struct HeifPicture {
    int width = 0;
    int height = 0;
    bool alpha = false;              // samples are RGBA, not RGB
    std::vector<uint8_t> samples{};  // interleaved, rows top to bottom
    bool av1 = false;                // AVIF, not HEIC
    int quality = 90;
    // How a reader must turn the coded picture (the samples as given) before showing it, in Exif's
    // numbering (1: as it is, 6: a quarter turn clockwise); libheif stores it as irot/imir boxes.
    int orientation = 1;
    // Each coded plane stored with this many bits (8, 10 or 12); the samples are scaled up.
    int bits = 8;
};
// Whether this libheif has both encoders (a build of it may carry its decoders alone).
bool CanEncodeHeif();
// The file's bytes; empty when libheif fails.
std::string EncodeHeif(const HeifPicture& picture);

}  // namespace drivane::pictures
