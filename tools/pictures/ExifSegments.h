#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exif blocks for JPEG pictures, well-formed or damaged on purpose, for the tests, the benchmarks and the
// fuzz seeds.
namespace drivane::pictures {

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
// An Exif block holding an image width and then an Orientation tag of `value`.
std::string OrientationExif(uint16_t value, bool bigEndian = true);
// The JPEG with one APP1 segment for each of `segments` (their data) right after its SOI marker, in order.
std::string WithApp1(const std::string& jpeg, const std::vector<std::string>& segments);

}  // namespace drivane::pictures
