#include "wallpaper/convert/HeaderBytes.h"

#include <algorithm>

#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// Every header we read (but a JPEG's Exif block and a HEIF file's boxes) fits in the first page or two.
constexpr std::size_t kWindowBytes = 4096;

}  // namespace

HeaderBytes::HeaderBytes(InputFile& input) : input_(input) {}

uint64_t HeaderBytes::size() const {
    return input_.size();
}

const uint8_t* HeaderBytes::At(uint64_t offset, std::size_t length) {
    const uint64_t windowEnd = windowStart_ + window_.size();
    if (offset >= windowStart_ && offset <= windowEnd && length <= windowEnd - offset) {
        return window_.data() + (offset - windowStart_);
    }
    if (offset > input_.size() || length > input_.size() - offset) {
        ThrowIncomplete();
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<uint64_t>(std::max(length, kWindowBytes), input_.size() - offset));
    window_.resize(wanted);
    windowStart_ = offset;
    try {
        input_.ReadAt(offset, window_.data(), wanted);
    } catch (const PictureFault&) {
        window_.clear();
        readFailed_ = true;  // or the file shrank under us: either way it is no fault of the picture's
        throw;
    }
    return window_.data();
}

bool HeaderBytes::Read(uint64_t offset, void* data, std::size_t length) noexcept {
    if (offset > input_.size() || length > input_.size() - offset) {
        return false;
    }
    try {
        input_.ReadAt(offset, data, length);
        return true;
    } catch (const PictureFault&) {
        readFailed_ = true;
        return false;
    }
}

}  // namespace drivane::convert
