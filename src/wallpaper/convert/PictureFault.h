#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace drivane::convert {

// What went wrong inside a conversion, before ConvertPicture puts the file names around it. Thrown only
// from our own code: never through libjpeg's or giflib's C frames.
class PictureFault {
public:
    enum class Side { Source, Target };

    PictureFault(Side side, std::string reason) : side_(side), reason_(std::move(reason)) {}

    Side side() const { return side_; }
    // The end of the user's message, e.g. "the file is damaged".
    const std::string& reason() const { return reason_; }

private:
    Side side_;
    std::string reason_;
};

[[noreturn]] void ThrowDamaged();
[[noreturn]] void ThrowIncomplete();
[[noreturn]] void ThrowTooLarge();
// "not a JPEG picture" and the like; `kind` is "JPEG", "GIF" or "BMP".
[[noreturn]] void ThrowWrongType(const char* kind);
[[noreturn]] void ThrowUnsupported(const std::string& what);
// A failed read of the source, with the system's errno.
[[noreturn]] void ThrowReadFailed(int error);
// A failed write of the target, with the system's errno.
[[noreturn]] void ThrowWriteFailed(const std::string& target, int error);

// The longest side we take from any picture: the pixel limit below is what bounds a picture, and a side as
// long as this still keeps one row (which the converter and the desktops hold whole) at a few megabytes, so a
// long strip is taken. Values beyond it in a header mean a damaged file or a decompression bomb.
inline constexpr uint32_t kMaxSide = uint32_t{1} << 20;
// The most pixels we take from any picture, whatever its shape: 16384 x 16384 is more than any camera or
// stitched panorama users have, and keeps the converted bitmap under 768 MB. A small file that claims more
// (a GIF's logical screen, a run-length BMP, an arithmetic-coded JPEG) is a decompression bomb.
inline constexpr uint64_t kMaxPixels = uint64_t{16384} * 16384;

}  // namespace drivane::convert
