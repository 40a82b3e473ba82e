#pragma once

#include <cstddef>
#include <cstdint>

namespace drivane::convert {

// How a camera stored the picture relative to the way it is meant to be seen: the values of the Exif
// Orientation tag. Each names where the stored first row and first column belong when upright.
enum class Orientation : uint8_t {
    Upright = 1,
    Mirrored = 2,            // left and right swapped
    UpsideDown = 3,          // turned half round
    MirroredUpsideDown = 4,  // top and bottom swapped
    Transposed = 5,          // rows stored as columns, first row as the left column
    TurnedLeft = 6,          // needs a quarter turn clockwise
    Transversed = 7,         // rows stored as columns, first row as the right column, bottom up
    TurnedRight = 8,         // needs a quarter turn anticlockwise
};

// Whether a stored row becomes a column of the upright picture (its width and height swap).
inline bool SwapsSides(Orientation orientation) {
    return static_cast<int>(orientation) >= 5;
}

// Whether a JPEG APP1 segment's data is an Exif block (other APP1 segments hold XMP and the like).
bool IsExifSegment(const uint8_t* data, std::size_t length);

// The Orientation tag of a JPEG APP1 segment's data ("Exif\0\0" and a TIFF structure), read from its first
// directory (IFD0) in either byte order. Anything unexpected (another APP1 such as XMP, a damaged or cut
// directory, offsets past the end, a tag of the wrong type or count, a value outside 1-8) reads as Upright:
// a picture whose metadata is broken is still shown, as stored.
Orientation ExifOrientation(const uint8_t* data, std::size_t length);

}  // namespace drivane::convert
