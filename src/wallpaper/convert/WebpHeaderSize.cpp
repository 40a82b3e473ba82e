// libwebp tells a WebP file's size from its first chunks (WebPGetFeatures), as the decoder asks it.
#include <webp/decode.h>

#include <algorithm>
#include <cstring>

#include "wallpaper/convert/HeaderBytes.h"
#include "wallpaper/convert/HeaderSizes.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// The RIFF header, a VP8X chunk and a bitstream's header fit in this; a colour profile before the bitstream
// takes more, read as libwebp asks for it.
constexpr std::size_t kWebpFirstRead = 256;

}  // namespace

PictureSize WebpHeaderSize(HeaderBytes& bytes) {
    const uint8_t* riff = bytes.At(0, std::min<uint64_t>(bytes.size(), 12));
    if (bytes.size() >= 12 && std::memcmp(riff + 8, "WEBP", 4) != 0) {
        ThrowWrongType("WebP");  // a RIFF file of sound or video
    }
    std::size_t length = kWebpFirstRead;
    for (;;) {
        length = static_cast<std::size_t>(std::min<uint64_t>(length, bytes.size()));
        WebPBitstreamFeatures features;
        // The size is the canvas's for an extended file, animated or not: what the decoder makes.
        const VP8StatusCode status = WebPGetFeatures(bytes.At(0, length), length, &features);
        if (status == VP8_STATUS_OK) {
            return {static_cast<uint32_t>(features.width), static_cast<uint32_t>(features.height)};
        }
        if (status == VP8_STATUS_UNSUPPORTED_FEATURE) {
            ThrowUnsupported("WebP pictures with this encoding");
        }
        if (status != VP8_STATUS_NOT_ENOUGH_DATA) {
            ThrowDamaged();
        }
        if (length == bytes.size()) {
            ThrowIncomplete();
        }
        length *= 16;
    }
}

}  // namespace drivane::convert
