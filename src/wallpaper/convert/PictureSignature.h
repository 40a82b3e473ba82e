#pragma once

#include <cstddef>
#include <string_view>

#include "wallpaper/convert/PictureConverter.h"

namespace drivane::convert {

class InputFile;

// How many of a file's first bytes the signatures need.
inline constexpr std::size_t kSignatureBytes = 8;

// Checks that the file starts as every file of `type` does (HEIC, HEIF and AVIF files with an 'ftyp' box)
// before a decoder or a header reader looks further. Throws PictureFault: "not a JPEG picture" and the like
// when the first bytes differ, incomplete when the file ends within bytes that match.
void CheckPictureSignature(InputFile& input, PictureType type);
// The same on the file's first kSignatureBytes bytes, or all of a shorter file.
void CheckPictureSignature(std::string_view firstBytes, PictureType type);

}  // namespace drivane::convert
