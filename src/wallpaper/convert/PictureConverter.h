#pragma once

#include <optional>
#include <string>

#include "platform/Errors.h"

namespace drivane {

namespace convert {
class RowSink;
}

// A picture that cannot be read or converted; the message names the file and says what is wrong with it.
class EPictureError : public Exception {
public:
    using Exception::Exception;
};

enum class PictureType { Bmp, Jpeg, Gif, Png, Webp, Heif };

// The decoder for the picture `path` names, by its extension; none for a name of no type Drivane takes.
std::optional<PictureType> PictureTypeOfPath(const std::string& path);

// Converts the picture at `source` into an uncompressed Windows BMP file at `target`. A BMP keeps its own
// size and colour depth; any other picture becomes a 24-bit bottom-up BMP of the picture's size (an
// animation's first frame; transparent parts over black; a photo turned upright as its Exif orientation or
// HEIF transformations say). Rows are written to their places as they are
// decoded, so a baseline JPEG or a PNG that is not interlaced never needs the whole picture in memory.
// Throws EPictureError (naming `source`) for a missing, unreadable, damaged or oversized picture, and when
// `target` cannot be written; on any failure no file is left at `target`.
void ConvertPicture(const std::string& source, PictureType type, const std::string& target);

// The same into `target`, an empty file open for writing that the caller owns (the temporary file of an
// atomic replacement); `targetName` names it in messages. On failure the caller discards the file. Each
// row stored goes to `rows` as well, when given; the rows it got mean nothing unless the call returns.
void ConvertPictureInto(const std::string& source, PictureType type, int target,
                        const std::string& targetName, convert::RowSink* rows = nullptr);

// Decodes the picture at `source` into `rows` alone, as ConvertPicture would store it (the same decoders,
// the same limits and faults), without writing a bitmap: a preview shows what the wallpaper will be.
void DecodePicture(const std::string& source, PictureType type, convert::RowSink& rows);

}  // namespace drivane
