#pragma once

#include <cstdint>

namespace drivane::convert {

// Takes the rows of a picture while the converter stores them into the bitmap, for a reader that needs the
// picture too (a desktop that draws it itself): the picture is then decoded once and the bitmap never read
// back. A sink must not throw; one that cannot use the rows notes it for itself.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Whether the rows are wanted at all: a sink that only carries a change's context along (nobody draws
    // the picture itself this time) spares the converter handing them over.
    virtual bool WantsRows() const { return true; }
    // The picture's size, once, before its first row.
    virtual void Begin(uint32_t width, uint32_t height) = 0;
    // Row `y`, counted from the top, as width() 0x00RRGGBB pixels, valid for the call only. Rows come in the
    // order the decoder stores them (top-down, bottom-up, interlaced); a row the picture leaves out (a
    // run-length bitmap may skip rows) does not come at all.
    virtual void Row(uint32_t y, const uint32_t* pixels) = 0;
};

}  // namespace drivane::convert
