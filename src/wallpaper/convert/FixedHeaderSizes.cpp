// BMP and PNG state their size at fixed places near the start of the file.
#include <cstdlib>
#include <cstring>

#include "platform/LittleEndian.h"
#include "wallpaper/convert/BmpFormat.h"
#include "wallpaper/convert/HeaderBytes.h"
#include "wallpaper/convert/HeaderSizes.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// The info header sizes the BMP reader takes (BmpReader.cpp): OS/2's 12, 16 and 64, Windows' 40, 52, 56,
// 108 and 124.
bool KnownInfoHeaderSize(uint32_t size) {
    for (const uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (size == known) {
            return true;
        }
    }
    return false;
}

uint32_t ReadBig32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

PictureSize BmpHeaderSize(HeaderBytes& bytes) {
    if (bytes.size() < bmp::kFileHeaderSize + 4) {
        ThrowIncomplete();
    }
    const uint32_t headerSize = ReadLittle32(bytes.At(bmp::kFileHeaderSize, 4));
    if (!KnownInfoHeaderSize(headerSize)) {
        ThrowDamaged();
    }
    const uint8_t* info = bytes.At(bmp::kFileHeaderSize, headerSize);
    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    if (headerSize == 12) {  // OS/2's core header: 16-bit sides
        width = ReadLittle16(info + 4);
        height = ReadLittle16(info + 6);
        planes = ReadLittle16(info + 8);
    } else {
        width = static_cast<int32_t>(ReadLittle32(info + 4));
        height = static_cast<int32_t>(ReadLittle32(info + 8));
        planes = ReadLittle16(info + 12);
    }
    // A negative height marks rows stored top-down.
    if (planes != 1 || width <= 0 || height == 0) {
        ThrowDamaged();
    }
    height = std::llabs(height);
    if (width > kMaxSide || height > kMaxSide) {
        ThrowTooLarge();
    }
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

PictureSize PngHeaderSize(HeaderBytes& bytes) {
    // The 8-byte signature, then the IHDR chunk: its length (13), its type, width and height.
    const uint8_t* head = bytes.At(0, 24);
    // The signature's line ends show a PNG that a text-mode transfer spoiled.
    if (std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) != 0 || ReadBig32(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0) {
        ThrowDamaged();
    }
    const uint32_t width = ReadBig32(head + 16);
    const uint32_t height = ReadBig32(head + 20);
    // The format allows sides up to 2^31 - 1.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        ThrowDamaged();
    }
    return {width, height};
}

}  // namespace drivane::convert
