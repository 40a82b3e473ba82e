/*
 * Builds the faults that the conversion code throws, so that each wording and the side it blames
 * are set in one place. The reasons are sentence endings, which the wrapper in
 * PictureConverter.cpp completes.
 */
#include "wallpaper/convert/PictureFault.h"

#include <cstring>

namespace drivane::convert {

void ThrowDamaged() {
    throw PictureFault(PictureFault::Side::Source, "the file is damaged");
}

void ThrowIncomplete() {
    throw PictureFault(PictureFault::Side::Source, "the file is incomplete");
}

void ThrowTooLarge() {
    throw PictureFault(PictureFault::Side::Source, "the picture is too large");
}

void ThrowWrongType(const char* kind) {
    throw PictureFault(PictureFault::Side::Source, std::string("not a ") + kind + " picture");
}

// `what` must be a plural phrase to fit the verb, as in "JPEG pictures with 12-bit samples are not
// supported".
void ThrowUnsupported(const std::string& what) {
    throw PictureFault(PictureFault::Side::Source, what + " are not supported");
}

void ThrowReadFailed(int error) {
    throw PictureFault(PictureFault::Side::Source,
                       std::string("the file cannot be read (") + std::strerror(error) + ")");
}

void ThrowWriteFailed(const std::string& target, int error) {
    throw PictureFault(PictureFault::Side::Target,
                       "cannot write " + target + " (" + std::strerror(error) + ")");
}

}  // namespace drivane::convert
