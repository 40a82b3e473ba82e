#pragma once

#include <cstdint>
#include <vector>

#include "wallpaper/convert/RowSink.h"

namespace drivane::convert {

// A picture shrunk to fit a box while the decoders hand over its rows, for a preview: each pixel is the
// average of the picture's pixels it covers, so only the small picture is ever held. Rows may come in any
// order; a pixel that no row reached (a damaged picture) stays black. A picture that fits keeps its size.
class PreviewPicture final : public RowSink {
public:
    PreviewPicture(uint32_t maxWidth, uint32_t maxHeight);

    void Begin(uint32_t width, uint32_t height) override;
    void Row(uint32_t y, const uint32_t* pixels) override;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // width() x height() pixels, 0x00RRGGBB, top row first; empty before Begin.
    std::vector<uint32_t> Pixels() const;

private:
    uint32_t maxWidth_, maxHeight_;
    uint32_t width_ = 0, height_ = 0;
    uint32_t sourceHeight_ = 0;
    std::vector<uint32_t> column_;  // the preview's column of each of the picture's columns
    struct Sum {
        uint64_t red = 0, green = 0, blue = 0, count = 0;
    };
    std::vector<Sum> sums_;
};

}  // namespace drivane::convert
