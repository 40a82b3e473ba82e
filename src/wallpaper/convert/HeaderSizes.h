#pragma once

#include "library/PictureShape.h"

namespace drivane::convert {

class HeaderBytes;

// Each reads the size of a picture of its type from the header alone, the file's signature already seen
// (PictureSignature.h), and throws PictureFault when the header is damaged, cut short or of a kind the
// decoder refuses. The size is the picture as stored, before the limits every picture gets (kMaxSide,
// kMaxPixels) and, for JPEG, upright.
PictureSize BmpHeaderSize(HeaderBytes& bytes);
PictureSize PngHeaderSize(HeaderBytes& bytes);
PictureSize GifHeaderSize(HeaderBytes& bytes);
PictureSize JpegHeaderSize(HeaderBytes& bytes);
PictureSize WebpHeaderSize(HeaderBytes& bytes);
PictureSize HeifHeaderSize(HeaderBytes& bytes);

}  // namespace drivane::convert
