#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wallpaper/convert/BmpRowReader.h"

namespace drivane::convert {

class RowSink;

// The shape of an uncompressed Windows BMP file with a 40-byte BITMAPINFOHEADER, rows bottom-up.
struct BmpLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitCount = 24;
    // BI_BITFIELDS: the three mask DWORDs follow the header (16 and 32 bits a pixel only).
    bool bitfields = false;
    std::array<uint32_t, 3> masks{};  // red, green, blue
    // Colour table, four bytes an entry (blue, green, red, 0); biClrUsed says how many when fewer than
    // 2^bitCount.
    std::vector<uint8_t> palette;
    int32_t xPixelsPerMeter = 2835;  // 72 dpi
    int32_t yPixelsPerMeter = 2835;

    static BmpLayout Rgb24(uint32_t width, uint32_t height) {
        BmpLayout layout;
        layout.width = width;
        layout.height = height;
        return layout;
    }
};

// Bytes of one stored row, padded to a multiple of four.
uint64_t RowStride(uint32_t width, uint16_t bitCount);
// Refuses (PictureFault "too large") a layout whose file would not fit the format's 32-bit file size, whose
// sides exceed kMaxSide or whose pixels exceed kMaxPixels; also refuses a zero side as damaged. Cheap: call
// it before allocating.
void CheckBmpLayout(const BmpLayout& layout);
// File header, info header, masks and colour table: everything before the first row.
std::vector<uint8_t> BmpHeaderBytes(const BmpLayout& layout);
// The size of the whole file.
uint64_t BmpFileSize(const BmpLayout& layout);

struct OutputFile;

// The converted picture being written. The file gets its full size at once; each row then goes straight to
// its place, so rows may come in any order and only a small batch of them is ever held in memory.
class BmpOutput {
public:
    // Gives the empty file `target` its full size and writes the header. Refuses (PictureFault) a picture
    // whose file would not fit the free space of the target's file system before anything is written.
    // Each row stored also goes to the target's row sink, when it has one that wants them. A target without
    // a file (fd -1) takes the rows to the sink alone.
    BmpOutput(const OutputFile& target, const BmpLayout& layout);
    ~BmpOutput() = default;
    BmpOutput(const BmpOutput&) = delete;
    BmpOutput& operator=(const BmpOutput&) = delete;

    // Bytes of picture data in a row, before the padding.
    std::size_t rowBytes() const { return rowBytes_; }
    // Room for row `y` (counted from the top) to be filled with exactly rowBytes() bytes; the padding after
    // them is zero. The row is stored by a later call or by Finish. Throws PictureFault when a write fails.
    uint8_t* Row(uint32_t y);
    // Stores `length` bytes at byte `offset` of row `y` (counted from the top) straight away, for a writer
    // that fills rows piece by piece (a picture turned a quarter, whose stored rows are our columns); not to
    // be mixed with Row. The sink then gets the rows at Finish, read back from the file once, so the file
    // must be open for reading too; a target without a file keeps such a picture in memory for the sink
    // instead. Throws PictureFault when a write fails.
    void StorePart(uint32_t y, std::size_t offset, const uint8_t* data, std::size_t length);
    // Stores what is left. Throws PictureFault when a write fails. The caller owns and closes the file.
    void Finish();

private:
    void Flush();
    // Hands the row last given out, filled by now, to the sink.
    void PassOnFilledRow();
    // Hands every row stored by StorePart to the sink, top row first.
    void PassOnStoredParts();

    std::string path_;
    int fd_ = -1;  // borrowed from the caller
    uint32_t height_ = 0;
    std::size_t stride_ = 0;
    std::size_t rowBytes_ = 0;
    uint64_t dataOffset_ = 0;
    // The batch covers file rows (bottom-up) [first_, last_) inside block block_ of batchRows_ rows.
    std::unique_ptr<uint8_t[]> batch_;
    uint32_t batchRows_ = 0;
    uint32_t block_ = 0;
    uint32_t first_ = 0;
    uint32_t last_ = 0;

    RowSink* sink_ = nullptr;
    std::optional<BmpRowDecoder> decoder_;  // with a sink only
    std::vector<uint32_t> pixels_;
    const uint8_t* filled_ = nullptr;  // the row last given out, not yet passed on
    uint32_t filledY_ = 0;
    bool partsStored_ = false;
    std::vector<uint8_t> memoryRows_;  // StorePart's rows when there is no file but a sink, as stored
};

}  // namespace drivane::convert
