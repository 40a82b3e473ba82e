#include "wallpaper/convert/PictureSignature.h"

#include <algorithm>

#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// The bytes every file of the type has at `offset`. A file too short to show them all is incomplete if
// what it has matches, and of another type if not.
void CheckLeadingBytes(std::string_view first, std::string_view signature, const char* kind,
                       std::size_t offset = 0) {
    const std::string_view there = first.substr(std::min(offset, first.size()), signature.size());
    if (there != signature.substr(0, there.size())) {
        ThrowWrongType(kind);
    }
    if (there.size() < signature.size()) {
        ThrowIncomplete();
    }
}

}  // namespace

void CheckPictureSignature(InputFile& input, PictureType type) {
    char first[kSignatureBytes] = {};
    const auto length = static_cast<std::size_t>(std::min<uint64_t>(input.size(), kSignatureBytes));
    input.ReadAt(0, first, length);
    CheckPictureSignature(std::string_view(first, length), type);
}

void CheckPictureSignature(std::string_view firstBytes, PictureType type) {
    switch (type) {
        case PictureType::Jpeg:
            CheckLeadingBytes(firstBytes, "\xFF\xD8", "JPEG");
            break;
        case PictureType::Gif:
            CheckLeadingBytes(firstBytes, "GIF", "GIF");
            break;
        case PictureType::Bmp:
            CheckLeadingBytes(firstBytes, "BM", "BMP");
            break;
        case PictureType::Png:
            CheckLeadingBytes(firstBytes, "\x89PNG", "PNG");
            break;
        case PictureType::Webp:
            CheckLeadingBytes(firstBytes, "RIFF", "WebP");  // the rest of the signature comes later
            break;
        case PictureType::Heif:
            // HEIC, HEIF and AVIF files open with an 'ftyp' box: its size, then its type.
            CheckLeadingBytes(firstBytes, "ftyp", "HEIF", 4);
            break;
    }
}

}  // namespace drivane::convert
