#pragma once

#include <cstdint>
#include <memory>

#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/ExifOrientation.h"

namespace drivane::convert {

struct OutputFile;

// The 24-bit bitmap of a picture that a camera stored turned or mirrored, written upright while the decoder
// hands over the stored rows, top to bottom. A mirror or a half turn maps stored rows to rows of the bitmap.
// A quarter turn or a transposition makes each stored row a column: those rows are gathered into a strip of
// a few megabytes, and each row of the bitmap gets its piece of the strip, so the picture is never held
// whole.
class OrientedOutput {
public:
    // The upright bitmap of a picture stored `width` x `height` (sides swapped for a quarter turn).
    static BmpLayout UprightLayout(uint32_t width, uint32_t height, Orientation orientation);

    // As BmpOutput's constructor, for a picture stored `width` x `height`.
    OrientedOutput(const OutputFile& target, uint32_t width, uint32_t height, Orientation orientation);

    // Room for stored row `y` as width x 3 bytes, blue, green, red; rows come in order, each once. Throws
    // PictureFault when a write fails.
    uint8_t* Row(uint32_t y);
    // Stores what is left. Throws PictureFault when a write fails.
    void Finish();

private:
    // Mirrors the row last given out, now filled, where the orientation wants it.
    void CompleteRow();
    // Writes the gathered stored rows into the bitmap's rows.
    void FlushStrip();

    Orientation orientation_;
    uint32_t width_;   // as stored
    uint32_t height_;  // as stored
    BmpOutput out_;
    uint8_t* filled_ = nullptr;  // the row last given out, to mirror (rows to rows only)

    // Quarter turns only: stored rows [stripFirst_, stripFirst_ + stripCount_) of at most stripRows_.
    std::unique_ptr<uint8_t[]> strip_;
    std::unique_ptr<uint8_t[]> piece_;  // a tile of bitmap rows' pieces of the strip
    uint32_t stripRows_ = 0;
    uint32_t stripFirst_ = 0;
    uint32_t stripCount_ = 0;
};

}  // namespace drivane::convert
