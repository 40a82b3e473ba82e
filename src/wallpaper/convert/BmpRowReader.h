#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace drivane::convert {

struct BmpLayout;

// Turns a stored row of an uncompressed BMP of `layout` into 0x00RRGGBB pixels: 1, 4 and 8-bit paletted
// (biClrUsed entries, as the layout's palette holds them), 16 and 32-bit with or without masks, 24-bit.
class BmpRowDecoder {
public:
    explicit BmpRowDecoder(const BmpLayout& layout);
    ~BmpRowDecoder();
    BmpRowDecoder(BmpRowDecoder&&) noexcept;
    BmpRowDecoder& operator=(BmpRowDecoder&&) noexcept;
    // False when a palette index lies past the colour table, or for a depth no BMP has.
    bool Decode(const uint8_t* row, uint32_t* pixels) const;

private:
    struct Masks;
    uint32_t width_;
    uint16_t bitCount_;
    std::vector<uint8_t> palette_;
    std::unique_ptr<Masks> masks_;
};

// Reads an uncompressed BMP file one row at a time as 0x00RRGGBB pixels: every kind the converter writes
// (1, 4 and 8-bit paletted, 16 and 32-bit with or without masks, 24-bit) and the header variants the
// converter reads. Only one row is held in memory, whatever the picture's size. Never throws: a file it
// cannot take makes Open or ReadRow return false.
class BmpRowReader {
public:
    BmpRowReader();
    ~BmpRowReader();
    BmpRowReader(const BmpRowReader&) = delete;
    BmpRowReader& operator=(const BmpRowReader&) = delete;

    bool Open(const std::string& path);
    uint32_t width() const;
    uint32_t height() const;
    // Row `y`, counted from the top, into `pixels` (width() of them).
    bool ReadRow(uint32_t y, uint32_t* pixels);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace drivane::convert
