/*
 * Shrinks a picture by averaging as its rows arrive. Begin fixes the preview's size and the column
 * map, Row adds each source pixel to the sum of the preview pixel it falls in, and Pixels divides
 * the sums by their counts. Begin has to come first, and its width is how many pixels Row reads.
 */
#include "wallpaper/convert/PreviewPicture.h"

#include <algorithm>

namespace drivane::convert {

PreviewPicture::PreviewPicture(uint32_t maxWidth, uint32_t maxHeight)
    : maxWidth_(std::max<uint32_t>(maxWidth, 1)), maxHeight_(std::max<uint32_t>(maxHeight, 1)) {}

void PreviewPicture::Begin(uint32_t width, uint32_t height) {
    // The largest size of the picture's proportions that fits the box, at least one pixel a side.
    width_ = width;
    height_ = height;
    if (width_ > maxWidth_ || height_ > maxHeight_) {
        // Cross-multiplied in 64 bits to compare proportions exactly: 4000 x 3000 in a 400 x 400
        // box gives 1600000 >= 1200000, so the width becomes 400 and the height 3000 * 400 / 4000
        // = 300.
        const bool widthBound = uint64_t{width} * maxHeight_ >= uint64_t{height} * maxWidth_;
        if (widthBound) {
            width_ = maxWidth_;
            height_ = static_cast<uint32_t>(std::max<uint64_t>(uint64_t{height} * maxWidth_ / width, 1));
        } else {
            height_ = maxHeight_;
            width_ = static_cast<uint32_t>(std::max<uint64_t>(uint64_t{width} * maxHeight_ / height, 1));
        }
    }
    sourceHeight_ = height;
    column_.resize(width);
    for (uint32_t x = 0; x < width; ++x) {
        column_[x] = static_cast<uint32_t>(uint64_t{x} * width_ / width);
    }
    sums_.assign(static_cast<std::size_t>(width_) * height_, Sum{});
}

void PreviewPicture::Row(uint32_t y, const uint32_t* pixels) {
    // Before Begin the source height is 0, so this also keeps the division below from dividing by
    // zero.
    if (y >= sourceHeight_) {
        return;
    }
    Sum* row = sums_.data() + static_cast<std::size_t>(uint64_t{y} * height_ / sourceHeight_) * width_;
    for (std::size_t x = 0; x < column_.size(); ++x) {
        Sum& sum = row[column_[x]];
        sum.red += (pixels[x] >> 16) & 0xFF;
        sum.green += (pixels[x] >> 8) & 0xFF;
        sum.blue += pixels[x] & 0xFF;
        ++sum.count;
    }
}

std::vector<uint32_t> PreviewPicture::Pixels() const {
    std::vector<uint32_t> pixels(sums_.size(), 0);
    for (std::size_t i = 0; i < sums_.size(); ++i) {
        const Sum& sum = sums_[i];
        // A count of zero would divide by zero; such a pixel keeps its initial 0.
        if (sum.count != 0) {
            const auto average = [&](uint64_t total) { return static_cast<uint32_t>(total / sum.count); };
            pixels[i] = average(sum.red) << 16 | average(sum.green) << 8 | average(sum.blue);
        }
    }
    return pixels;
}

}  // namespace drivane::convert
