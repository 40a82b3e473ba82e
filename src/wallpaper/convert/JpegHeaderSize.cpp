// A JPEG's size is in its frame header (SOF), and its orientation in an Exif block before the first scan.
// The markers are walked as libjpeg walks them up to that scan, so that a header it refuses gives no size.
#include <cstdint>

#include "wallpaper/convert/ExifOrientation.h"
#include "wallpaper/convert/HeaderBytes.h"
#include "wallpaper/convert/HeaderSizes.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

constexpr uint8_t kJpegTem = 0x01;
constexpr uint8_t kJpegSof0 = 0xC0;  // baseline
constexpr uint8_t kJpegSof1 = 0xC1;  // extended sequential
constexpr uint8_t kJpegSof2 = 0xC2;  // progressive
constexpr uint8_t kJpegDht = 0xC4;
constexpr uint8_t kJpegJpg = 0xC8;
constexpr uint8_t kJpegSof9 = 0xC9;   // arithmetic coding
constexpr uint8_t kJpegSof10 = 0xCA;  // arithmetic progressive
constexpr uint8_t kJpegDac = 0xCC;
constexpr uint8_t kJpegSof15 = 0xCF;
constexpr uint8_t kJpegRst0 = 0xD0;
constexpr uint8_t kJpegRst7 = 0xD7;
constexpr uint8_t kJpegSoi = 0xD8;
constexpr uint8_t kJpegEoi = 0xD9;
constexpr uint8_t kJpegSos = 0xDA;
constexpr uint8_t kJpegDqt = 0xDB;
constexpr uint8_t kJpegDnl = 0xDC;
constexpr uint8_t kJpegDri = 0xDD;
constexpr uint8_t kJpegApp0 = 0xE0;
constexpr uint8_t kJpegApp1 = 0xE1;
constexpr uint8_t kJpegApp15 = 0xEF;
constexpr uint8_t kJpegCom = 0xFE;
// libjpeg's JPEG_MAX_DIMENSION: longer sides are refused before decoding.
constexpr uint32_t kLibjpegMaxSide = 65500;

uint16_t ReadBig16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

bool IsFrameHeader(uint8_t marker) {
    return marker >= kJpegSof0 && marker <= kJpegSof15 && marker != kJpegDht && marker != kJpegJpg &&
           marker != kJpegDac;
}

// Segments libjpeg reads past before the first scan without a word: tables, restart interval, application
// data, comments.
bool IsSkippedSegment(uint8_t marker) {
    return marker == kJpegDht || marker == kJpegDac || marker == kJpegDqt || marker == kJpegDri ||
           marker == kJpegDnl || (marker >= kJpegApp0 && marker <= kJpegApp15) || marker == kJpegCom;
}

// The stored size from a frame header; throws for the kinds libjpeg-turbo does not decode.
PictureSize FrameSize(uint8_t marker, const uint8_t* frame, uint16_t length) {
    if (length < 8) {
        ThrowDamaged();
    }
    const bool decoded = marker == kJpegSof0 || marker == kJpegSof1 || marker == kJpegSof2 ||
                         marker == kJpegSof9 || marker == kJpegSof10;
    if (!decoded) {
        ThrowUnsupported("lossless and hierarchical JPEG pictures");
    }
    const uint8_t precision = frame[2];
    if (precision == 12) {
        ThrowUnsupported("JPEG pictures with 12-bit samples");
    }
    const uint32_t height = ReadBig16(frame + 3);
    const uint32_t width = ReadBig16(frame + 5);
    const uint8_t components = frame[7];
    // A height of zero would be given later in a DNL segment, which libjpeg does not read.
    if (precision != 8 || height == 0 || width == 0 || components == 0 || length != 8 + 3 * components) {
        ThrowDamaged();
    }
    if (width > kLibjpegMaxSide || height > kLibjpegMaxSide) {
        ThrowTooLarge();
    }
    return {width, height};
}

}  // namespace

PictureSize JpegHeaderSize(HeaderBytes& bytes) {
    uint64_t offset = 2;  // past the SOI marker the signature check saw
    bool haveFrame = false;
    bool haveExif = false;
    PictureSize stored;
    Orientation orientation = Orientation::Upright;
    for (;;) {
        // Bytes other than 0xFF before a marker are skipped, as are fill bytes (repeated 0xFF); 0xFF 0x00
        // is no marker either.
        if (*bytes.At(offset++, 1) != 0xFF) {
            continue;
        }
        uint8_t marker = 0xFF;
        while (marker == 0xFF) {
            marker = *bytes.At(offset++, 1);
        }
        if (marker == 0 || marker == kJpegTem || (marker >= kJpegRst0 && marker <= kJpegRst7)) {
            continue;  // stand-alone markers, without a length
        }
        if (marker == kJpegSos) {
            if (!haveFrame) {
                ThrowDamaged();
            }
            break;
        }
        if (marker == kJpegSoi || marker == kJpegEoi) {
            ThrowDamaged();  // a second start, or tables without a picture
        }
        uint16_t length = ReadBig16(bytes.At(offset, 2));
        if (length < 2) {
            // libjpeg steps over application data and comments of a length too short to hold itself as
            // if they were empty; the segments it reads must be whole.
            if (!(marker >= kJpegApp0 && marker <= kJpegApp15) && marker != kJpegCom) {
                ThrowDamaged();
            }
            length = 2;
        }
        if (IsFrameHeader(marker)) {
            if (haveFrame) {
                ThrowDamaged();
            }
            stored = FrameSize(marker, bytes.At(offset, length), length);
            haveFrame = true;
        } else if (marker == kJpegApp1 && !haveExif) {
            // The first Exif block decides, as in the decoder; an XMP block may come before it.
            const uint8_t* data = bytes.At(offset + 2, length - 2u);
            if (IsExifSegment(data, length - 2u)) {
                haveExif = true;
                orientation = ExifOrientation(data, length - 2u);
            }
        } else if (!IsSkippedSegment(marker)) {
            ThrowDamaged();  // a marker libjpeg does not know
        }
        offset += length;
    }
    if (SwapsSides(orientation)) {
        return {stored.height, stored.width};
    }
    return stored;
}

}  // namespace drivane::convert
