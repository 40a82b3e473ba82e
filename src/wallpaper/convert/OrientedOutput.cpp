#include "wallpaper/convert/OrientedOutput.h"

#include <algorithm>
#include <cstring>

#include "wallpaper/convert/Decoders.h"

namespace drivane::convert {

namespace {

constexpr std::size_t kPixelBytes = 3;
// The stored rows gathered before the bitmap's rows get their pieces. Each flush writes one piece to every
// row of the bitmap, so a taller strip means fewer, longer writes; but measured on a 24-megapixel photo, the
// writes cost about the same from 8 MB to 48 MB (what the file system does with pieces of its pages
// dominates), and holding the whole picture was slower still (its fresh memory costs more than the writes
// it saves).
constexpr std::size_t kStripBytes = std::size_t{8} << 20;
// Bitmap rows whose pieces are gathered together, so that each stored row is read 192 bytes at a time.
constexpr uint32_t kTileRows = 64;

bool MirrorsRows(Orientation orientation) {
    return orientation == Orientation::Mirrored || orientation == Orientation::UpsideDown;
}

bool ReversesRows(Orientation orientation) {
    return orientation == Orientation::UpsideDown || orientation == Orientation::MirroredUpsideDown;
}

void Mirror(uint8_t* row, uint32_t width) {
    uint8_t* left = row;
    uint8_t* right = row + static_cast<std::size_t>(width - 1) * kPixelBytes;
    for (; left < right; left += kPixelBytes, right -= kPixelBytes) {
        std::swap_ranges(left, left + kPixelBytes, right);
    }
}

}  // namespace

BmpLayout OrientedOutput::UprightLayout(uint32_t width, uint32_t height, Orientation orientation) {
    return SwapsSides(orientation) ? BmpLayout::Rgb24(height, width) : BmpLayout::Rgb24(width, height);
}

OrientedOutput::OrientedOutput(const OutputFile& target, uint32_t width, uint32_t height,
                               Orientation orientation)
    : orientation_(orientation),
      width_(width),
      height_(height),
      out_(target, UprightLayout(width, height, orientation)) {
    if (SwapsSides(orientation_)) {
        const std::size_t rowBytes = std::size_t{width_} * kPixelBytes;
        stripRows_ = static_cast<uint32_t>(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, height_));
        strip_.reset(new uint8_t[stripRows_ * rowBytes]);
        // As large as the strip at most.
        piece_.reset(new uint8_t[std::size_t{stripRows_} * std::min(kTileRows, width_) * kPixelBytes]);
    }
}

uint8_t* OrientedOutput::Row(uint32_t y) {
    if (!SwapsSides(orientation_)) {
        CompleteRow();
        uint8_t* row = out_.Row(ReversesRows(orientation_) ? height_ - 1 - y : y);
        filled_ = MirrorsRows(orientation_) ? row : nullptr;
        return row;
    }
    if (stripCount_ == stripRows_) {
        FlushStrip();
    }
    return strip_.get() + std::size_t{stripCount_++} * width_ * kPixelBytes;
}

void OrientedOutput::CompleteRow() {
    if (filled_ != nullptr) {
        Mirror(filled_, width_);
        filled_ = nullptr;
    }
}

void OrientedOutput::FlushStrip() {
    if (stripCount_ == 0) {
        return;
    }
    // Stored row s becomes bitmap column s (transposed, turned right) or height - 1 - s (turned left,
    // transversed); stored column c becomes bitmap row c (transposed, turned left) or width - 1 - c.
    const bool columnsReversed =
        orientation_ == Orientation::TurnedLeft || orientation_ == Orientation::Transversed;
    const bool rowsReversed =
        orientation_ == Orientation::Transversed || orientation_ == Orientation::TurnedRight;
    const uint32_t firstColumn = columnsReversed ? height_ - stripFirst_ - stripCount_ : stripFirst_;
    const std::size_t rowBytes = std::size_t{width_} * kPixelBytes;
    const std::size_t pieceBytes = std::size_t{stripCount_} * kPixelBytes;
    // A tile of bitmap rows at a time, so that each stored row's few bytes for the tile are read together.
    for (uint32_t top = 0; top < width_; top += kTileRows) {
        const uint32_t rows = std::min(kTileRows, width_ - top);
        for (uint32_t i = 0; i < stripCount_; ++i) {
            const uint8_t* stored = strip_.get() + (columnsReversed ? stripCount_ - 1 - i : i) * rowBytes;
            uint8_t* to = piece_.get() + std::size_t{i} * kPixelBytes;
            for (uint32_t t = 0; t < rows; ++t, to += pieceBytes) {
                const uint32_t column = rowsReversed ? width_ - 1 - top - t : top + t;
                std::memcpy(to, stored + std::size_t{column} * kPixelBytes, kPixelBytes);
            }
        }
        for (uint32_t t = 0; t < rows; ++t) {
            out_.StorePart(top + t, std::size_t{firstColumn} * kPixelBytes, piece_.get() + t * pieceBytes,
                           pieceBytes);
        }
    }
    stripFirst_ += stripCount_;
    stripCount_ = 0;
}

void OrientedOutput::Finish() {
    CompleteRow();
    FlushStrip();
    out_.Finish();
}

}  // namespace drivane::convert
