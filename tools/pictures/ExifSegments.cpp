/*
 * Builds Exif blocks byte by byte and splices them into a finished JPEG. The 16-bit writer settles
 * the byte order, and the 32-bit one and ExifData are built on it. Entries are written as given,
 * unchecked, so a caller can make a block with odd types, counts or values.
 */
#include "ExifSegments.h"

namespace drivane::pictures {

namespace {

// 0x0112 becomes 01 12 big-endian and 12 01 little-endian; higher bits are dropped.
void AppendExif16(std::string& out, bool bigEndian, uint32_t value) {
    const char high = static_cast<char>(value >> 8 & 0xFF);
    const char low = static_cast<char>(value & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
}

void AppendExif32(std::string& out, bool bigEndian, uint32_t value) {
    AppendExif16(out, bigEndian, bigEndian ? value >> 16 : value & 0xFFFF);
    AppendExif16(out, bigEndian, bigEndian ? value & 0xFFFF : value >> 16);
}

}  // namespace

std::string ExifData(bool bigEndian, const std::vector<ExifEntry>& entries) {
    // The explicit length keeps the two NULs, where the string would otherwise end.
    std::string out("Exif\0\0", 6);
    out += bigEndian ? "MM" : "II";
    AppendExif16(out, bigEndian, 42);
    // Counted from the byte order mark, not from "Exif": 2 + 2 + 4 bytes.
    AppendExif32(out, bigEndian, 8);  // the first directory follows the header
    AppendExif16(out, bigEndian, static_cast<uint32_t>(entries.size()));
    for (const ExifEntry& entry : entries) {
        AppendExif16(out, bigEndian, entry.tag);
        AppendExif16(out, bigEndian, entry.type);
        AppendExif32(out, bigEndian, entry.count);
        // Big-endian, a value of 6 must be stored as 00 06 00 00; written as 32 bits it would be
        // 00 00 00 06.
        if (entry.type == kExifShort) {
            AppendExif16(out, bigEndian, entry.value);
            AppendExif16(out, bigEndian, 0);
        } else {
            AppendExif32(out, bigEndian, entry.value);
        }
    }
    AppendExif32(out, bigEndian, 0);  // no next directory
    return out;
}

std::string OrientationExif(uint16_t value, bool bigEndian) {
    return ExifData(bigEndian, {{0x0100, 3, 1, 64}, {kOrientationTag, kExifShort, 1, value}});
}

std::string WithApp1(const std::string& jpeg, const std::vector<std::string>& segments) {
    std::string out = jpeg.substr(0, 2);  // SOI
    for (const std::string& data : segments) {
        // The length field counts its own two bytes: the 44 bytes of OrientationExif give 46,
        // stored as 00 2E.
        const std::size_t length = data.size() + 2;
        out += {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
        out += data;
    }
    return out + jpeg.substr(2);
}

}  // namespace drivane::pictures
