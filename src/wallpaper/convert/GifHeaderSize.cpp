// A GIF's logical screen is the picture's size; only a screen of size zero needs the first frame.
#include "platform/LittleEndian.h"
#include "wallpaper/convert/HeaderBytes.h"
#include "wallpaper/convert/HeaderSizes.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

constexpr uint64_t kGifScreenEnd = 13;  // "GIF89a", then the logical screen descriptor
constexpr uint8_t kGifColourTableFlag = 0x80;
constexpr uint8_t kGifExtension = '!';
constexpr uint8_t kGifImage = ',';

uint64_t ColourTableBytes(uint8_t packed) {
    return (packed & kGifColourTableFlag) != 0 ? 3u << ((packed & 0x07) + 1) : 0;
}

// The offset just past a run of data sub-blocks (each a length byte and its data, a zero length ending them).
uint64_t SkipSubBlocks(HeaderBytes& bytes, uint64_t offset) {
    for (;;) {
        const uint8_t length = *bytes.At(offset, 1);
        offset += 1 + uint64_t{length};
        if (length == 0) {
            return offset;
        }
    }
}

struct GifFramePlace {
    uint32_t left, top, width, height;
};

// The place of the first frame, past the extensions before it.
GifFramePlace FirstFrame(HeaderBytes& bytes, uint64_t offset) {
    for (;;) {
        const uint8_t introducer = *bytes.At(offset, 1);
        if (introducer == kGifExtension) {
            offset = SkipSubBlocks(bytes, offset + 2);  // past the introducer and the extension's label
        } else if (introducer == kGifImage) {
            const uint8_t* frame = bytes.At(offset + 1, 8);
            return {ReadLittle16(frame), ReadLittle16(frame + 2), ReadLittle16(frame + 4),
                    ReadLittle16(frame + 6)};
        } else {
            ThrowDamaged();  // the trailer before any frame, or a record giflib does not know
        }
    }
}

}  // namespace

PictureSize GifHeaderSize(HeaderBytes& bytes) {
    const uint8_t* screen = bytes.At(0, kGifScreenEnd);
    uint32_t width = ReadLittle16(screen + 6);
    uint32_t height = ReadLittle16(screen + 8);
    const uint64_t framesStart = kGifScreenEnd + ColourTableBytes(screen[10]);
    if (framesStart > bytes.size()) {
        ThrowIncomplete();  // giflib reads the global colour table with the screen
    }
    // The decoder takes a screen of size zero to be just large enough for the first frame.
    if (width == 0 || height == 0) {
        const GifFramePlace frame = FirstFrame(bytes, framesStart);
        width = width > 0 ? width : frame.left + frame.width;
        height = height > 0 ? height : frame.top + frame.height;
    }
    if (width == 0 || height == 0) {
        ThrowDamaged();
    }
    return {width, height};
}

}  // namespace drivane::convert
