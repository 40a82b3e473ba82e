/*
 * Finds a picture's size without decoding it and folds failures into a SizeReading that carries a
 * reason. The path is opened, the leading bytes are checked against the type, and the reader for
 * that type takes the size from the header. That size must then pass the same layout limits as a
 * bitmap to be written. The lasting flag separates verdicts on the file's content from failures to
 * open, read or allocate.
 */
#include "wallpaper/convert/PictureSizeReader.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/HeaderBytes.h"
#include "wallpaper/convert/HeaderSizes.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"
#include "wallpaper/convert/PictureSignature.h"

namespace drivane {

namespace {

using convert::HeaderBytes;
using convert::PictureFault;

// The size from the header of a picture of `type`; `readFailed` tells whether the file failed a read.
PictureSize SizeFromHeader(convert::InputFile& input, PictureType type, bool& readFailed) {
    HeaderBytes bytes(input);
    try {
        // Asks for no more than the file holds: a 5-byte file hands over 5 bytes, and the
        // signature check decides between incomplete and wrong type.
        const auto first =
            static_cast<std::size_t>(std::min<uint64_t>(input.size(), convert::kSignatureBytes));
        convert::CheckPictureSignature(
            std::string_view(reinterpret_cast<const char*>(bytes.At(0, first)), first), type);
        switch (type) {
            case PictureType::Bmp:
                return convert::BmpHeaderSize(bytes);
            case PictureType::Png:
                return convert::PngHeaderSize(bytes);
            case PictureType::Gif:
                return convert::GifHeaderSize(bytes);
            case PictureType::Jpeg:
                return convert::JpegHeaderSize(bytes);
            case PictureType::Webp:
                return convert::WebpHeaderSize(bytes);
            case PictureType::Heif:
                return convert::HeifHeaderSize(bytes);
        }
    } catch (const PictureFault&) {
        // Copied out here because bytes is destroyed as the fault leaves this function, and the
        // caller needs the flag to set lasting.
        readFailed = bytes.readFailed();
        throw;
    }
    convert::ThrowDamaged();  // no such type
}

SizeReading NoSize(std::string reason, bool lasting) {
    return SizeReading{std::nullopt, lasting, std::move(reason)};
}

}  // namespace

SizeReading ReadPictureSize(const std::string& path, PictureType type) {
    // Optional, so that a failed open gets its own handler while the opened file outlives that try
    // block.
    std::optional<convert::InputFile> input;
    try {
        input.emplace(path);
    } catch (const PictureFault& fault) {
        return NoSize(fault.reason(), false);
    }
    bool readFailed = false;
    try {
        if (input->size() == 0) {
            return NoSize("the file is empty", true);
        }
        const PictureSize size = SizeFromHeader(*input, type, readFailed);
        // The limits every picture gets, whatever its type (a picture past them is not converted).
        convert::CheckBmpLayout(convert::BmpLayout::Rgb24(size.width, size.height));
        return SizeReading{size, true, {}};
    } catch (const PictureFault& fault) {
        // A size past the limits also lands here with readFailed still false, so it counts as
        // lasting.
        return NoSize(fault.reason(), !readFailed);
    } catch (const std::bad_alloc&) {
        return NoSize("not enough memory", false);
    }
}

SizeReading ReadPictureSize(const std::string& path) {
    const std::optional<PictureType> type = PictureTypeOfPath(path);
    if (!type) {
        return NoSize("not a picture of a type Drivane takes", true);
    }
    return ReadPictureSize(path, *type);
}

}  // namespace drivane
