#include "wallpaper/convert/ExifOrientation.h"

#include <cstring>

namespace drivane::convert {

namespace {

constexpr char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr std::size_t kEntrySize = 12;

// The TIFF structure after the Exif header; every read is checked against its end.
class TiffReader {
public:
    TiffReader(const uint8_t* data, std::size_t length, bool bigEndian)
        : data_(data), length_(length), bigEndian_(bigEndian) {}

    bool Fits(uint64_t offset, uint64_t size) const { return offset <= length_ && size <= length_ - offset; }

    uint16_t Read16(std::size_t offset) const {
        const uint8_t* p = data_ + offset;
        return static_cast<uint16_t>(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    uint32_t Read32(std::size_t offset) const {
        const uint32_t high = Read16(offset + (bigEndian_ ? 0 : 2));
        const uint32_t low = Read16(offset + (bigEndian_ ? 2 : 0));
        return high << 16 | low;
    }

private:
    const uint8_t* data_;
    std::size_t length_;
    bool bigEndian_;
};

}  // namespace

bool IsExifSegment(const uint8_t* data, std::size_t length) {
    return length >= sizeof kExifHeader && std::memcmp(data, kExifHeader, sizeof kExifHeader) == 0;
}

Orientation ExifOrientation(const uint8_t* data, std::size_t length) {
    if (!IsExifSegment(data, length)) {
        return Orientation::Upright;
    }
    const uint8_t* tiff = data + sizeof kExifHeader;
    const std::size_t size = length - sizeof kExifHeader;
    // Byte order mark, the number 42, and the offset of the first directory.
    if (size < 8 || tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) {
        return Orientation::Upright;
    }
    const TiffReader reader(tiff, size, tiff[0] == 'M');
    if (reader.Read16(2) != 42) {
        return Orientation::Upright;
    }
    const uint32_t directory = reader.Read32(4);
    if (!reader.Fits(directory, 2)) {
        return Orientation::Upright;
    }
    const uint16_t entries = reader.Read16(directory);
    // Entries are 12 bytes: tag, type, count, and the value itself when it fits in four bytes. A directory
    // cut short still gives the entries that are there.
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t entry = uint64_t{directory} + 2 + uint64_t{i} * kEntrySize;
        if (!reader.Fits(entry, kEntrySize)) {
            break;
        }
        const auto at = static_cast<std::size_t>(entry);
        if (reader.Read16(at) != kOrientationTag) {
            continue;
        }
        if (reader.Read16(at + 2) != kTypeShort || reader.Read32(at + 4) != 1) {
            return Orientation::Upright;
        }
        const uint16_t value = reader.Read16(at + 8);
        return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Upright;
    }
    return Orientation::Upright;
}

}  // namespace drivane::convert
