#pragma once

#include <string>

#include "library/PictureShape.h"
#include "wallpaper/convert/PictureConverter.h"

namespace drivane {

// The upright size of the picture at `path`, read from its header alone, without decoding it: a few
// kilobytes from the start of the file (a JPEG's Exif block as well; a HEIF file's boxes up to its item
// properties), so that the shapes of many pictures can be had quickly. The size is the one ConvertPicture
// gives the bitmap: a JPEG whose Exif orientation turns it a quarter (5 to 8) has its sides swapped; a HEIF
// picture is taken after its own turns and crop; a GIF has its logical screen's size; an animated WebP its
// canvas's. Never throws: a header that is damaged, cut short, of another type than `type`, of a kind the
// converter does not take, or past its limits gives no size and the reason (the picture's shape is then
// unknown). A picture with a size may still fail to convert: only its header was read.
SizeReading ReadPictureSize(const std::string& path, PictureType type);

// The same with the type the path's extension names (PictureTypeOfPath); no size for a name of no type.
SizeReading ReadPictureSize(const std::string& path);

}  // namespace drivane
