#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/LittleEndian.h"
#include "wallpaper/convert/BmpFormat.h"
#include "wallpaper/convert/BmpRowReader.h"
#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

using bmp::kBiAlphaBitfields;
using bmp::kBiBitfields;
using bmp::kBiRgb;
using bmp::kBiRle4;
using bmp::kBiRle8;
using bmp::kFileHeaderSize;

[[noreturn]] void ThrowUnsupportedKind() {
    ThrowUnsupported("BMP pictures of this kind");
}

// What the headers say about the source picture.
struct BmpSource {
    BmpLayout layout;  // the output: same size, depth, masks and palette
    bool topDown = false;
    uint32_t compression = kBiRgb;
    uint32_t paletteEntries = 0;
    uint64_t dataOffset = 0;
};

// Header sizes in use: 12 is OS/2's BITMAPCOREHEADER, 16 and 64 OS/2 2.x's, 40 BITMAPINFOHEADER, 52 and 56
// its extensions with masks, 108 and 124 BITMAPV4HEADER and BITMAPV5HEADER.
bool KnownHeaderSize(uint32_t size) {
    switch (size) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            return true;
        default:
            return false;
    }
}

// The info header's fields (a 12-byte OS/2 core header or a Windows one of 16 bytes and more) into the
// source; returns the number of colours the header says the table holds (0: the full table).
uint32_t ReadInfoHeader(const uint8_t* info, uint32_t headerSize, BmpSource& source) {
    BmpLayout& layout = source.layout;
    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    uint32_t coloursUsed = 0;
    layout.xPixelsPerMeter = layout.yPixelsPerMeter = 0;
    if (headerSize == 12) {
        width = ReadLittle16(info + 4);
        height = ReadLittle16(info + 6);
        planes = ReadLittle16(info + 8);
        layout.bitCount = ReadLittle16(info + 10);
    } else {
        width = static_cast<int32_t>(ReadLittle32(info + 4));
        height = static_cast<int32_t>(ReadLittle32(info + 8));
        planes = ReadLittle16(info + 12);
        layout.bitCount = ReadLittle16(info + 14);
        if (headerSize >= 40) {
            source.compression = ReadLittle32(info + 16);
            layout.xPixelsPerMeter = static_cast<int32_t>(ReadLittle32(info + 24));
            layout.yPixelsPerMeter = static_cast<int32_t>(ReadLittle32(info + 28));
            coloursUsed = ReadLittle32(info + 32);
        }
    }
    if (planes != 1 || width <= 0 || height == 0) {
        ThrowDamaged();
    }
    source.topDown = height < 0;
    height = std::abs(height);
    if (width > kMaxSide || height > kMaxSide) {
        ThrowTooLarge();
    }
    layout.width = static_cast<uint32_t>(width);
    layout.height = static_cast<uint32_t>(height);
    return coloursUsed;
}

// Which depth goes with which compression. OS/2 2.x gives 3 and 4 other meanings (Huffman 1D, RLE24) that
// we do not read.
void CheckCompression(const BmpSource& source, uint32_t headerSize) {
    const uint16_t bits = source.layout.bitCount;
    if (headerSize == 64 && source.compression > kBiRle4) {
        ThrowUnsupportedKind();
    }
    switch (source.compression) {
        case kBiRgb:
            if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                ThrowUnsupportedKind();
            }
            break;
        case kBiRle8:
        case kBiRle4:
            if (bits != (source.compression == kBiRle8 ? 8 : 4)) {
                ThrowDamaged();
            }
            if (source.topDown) {
                ThrowDamaged();  // run-length data is always stored bottom-up
            }
            break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (bits != 16 && bits != 32) {
                ThrowDamaged();
            }
            break;
        default:
            ThrowUnsupportedKind();  // embedded JPEG or PNG, and anything newer
    }
}

// Bitfield pictures keep their depth and masks, so no precision is lost: they are written as BI_BITFIELDS
// with the three masks after a 40-byte header, the form Windows introduced with that header and Qt's reader
// takes. An alpha mask (V4/V5 headers, BI_ALPHABITFIELDS) is dropped, so those bits become unused and the
// wallpaper opaque. A 40-byte header is followed by its masks; the larger headers hold them. Returns the
// bytes of masks that follow the header.
uint32_t ReadMasks(const uint8_t* info, uint32_t headerSize, uint64_t fileSize, BmpSource& source) {
    if (source.compression != kBiBitfields && source.compression != kBiAlphaBitfields) {
        return 0;
    }
    uint32_t maskBytes = 0;
    if (headerSize == 40) {
        maskBytes = source.compression == kBiAlphaBitfields ? 16 : 12;
        if (fileSize < kFileHeaderSize + headerSize + maskBytes) {
            ThrowIncomplete();
        }
    } else if (headerSize < 52) {
        ThrowDamaged();
    }
    const uint8_t* masks = info + 40;
    source.layout.bitfields = true;
    source.layout.masks = {ReadLittle32(masks), ReadLittle32(masks + 4), ReadLittle32(masks + 8)};
    return maskBytes;
}

// The colour table of a 1-, 4- or 8-bit picture, as 4-byte entries.
void ReadPalette(InputFile& input, uint64_t paletteStart, bool core, uint32_t coloursUsed,
                 BmpSource& source) {
    const uint32_t entrySize = core ? 3 : 4;
    const uint32_t fullSize = 1u << source.layout.bitCount;
    uint32_t entries = coloursUsed == 0 || coloursUsed > fullSize ? fullSize : coloursUsed;
    // A shorter table than the header implies (seen in OS/2 files): the pixels start where the file header
    // says, and the table is what fits before them.
    entries =
        static_cast<uint32_t>(std::min<uint64_t>(entries, (source.dataOffset - paletteStart) / entrySize));
    if (entries == 0) {
        ThrowDamaged();
    }
    std::vector<uint8_t> table(std::size_t{entries} * entrySize);
    input.ReadAt(paletteStart, table.data(), table.size());
    std::vector<uint8_t>& palette = source.layout.palette;
    palette.resize(std::size_t{entries} * 4);
    for (uint32_t i = 0; i < entries; ++i) {
        std::memcpy(&palette[std::size_t{i} * 4], &table[std::size_t{i} * entrySize], 3);
        palette[std::size_t{i} * 4 + 3] = 0;
    }
    source.paletteEntries = entries;
}

BmpSource ReadHeaders(InputFile& input) {
    // The file header, the largest info header and the masks that may follow a 40-byte one.
    std::array<uint8_t, kFileHeaderSize + 124 + 16> head{};
    const uint64_t fileSize = input.size();
    if (fileSize < kFileHeaderSize + 4) {
        ThrowIncomplete();
    }
    input.ReadAt(0, head.data(), static_cast<std::size_t>(std::min<uint64_t>(fileSize, head.size())));
    const uint8_t* info = head.data() + kFileHeaderSize;
    const uint32_t headerSize = ReadLittle32(info);
    if (!KnownHeaderSize(headerSize)) {
        ThrowDamaged();
    }
    if (fileSize < kFileHeaderSize + headerSize) {
        ThrowIncomplete();
    }

    BmpSource source;
    source.dataOffset = ReadLittle32(head.data() + 10);
    const uint32_t coloursUsed = ReadInfoHeader(info, headerSize, source);
    CheckCompression(source, headerSize);
    const uint32_t maskBytes = ReadMasks(info, headerSize, fileSize, source);

    const uint64_t paletteStart = kFileHeaderSize + headerSize + maskBytes;
    if (source.dataOffset < paletteStart) {
        ThrowDamaged();
    }
    const uint16_t bits = source.layout.bitCount;
    if (bits == 1 || bits == 4 || bits == 8) {
        ReadPalette(input, paletteStart, headerSize == 12, coloursUsed, source);
    }
    const BmpLayout& layout = source.layout;
    CheckBmpLayout(layout);
    // Uncompressed pixels must all be in the file (the last row's padding may be missing): a header with
    // a huge size and no data behind it is refused before the output is made.
    if (source.compression != kBiRle8 && source.compression != kBiRle4) {
        const uint64_t rowBytes = (uint64_t{layout.width} * bits + 7) / 8;
        if (source.dataOffset + RowStride(layout.width, bits) * (layout.height - 1) + rowBytes > fileSize) {
            ThrowIncomplete();
        }
    }
    return source;
}

// Whether every pixel of the row names an entry of the colour table.
bool IndexesInTable(const uint8_t* row, uint32_t width, uint16_t bits, uint32_t entries) {
    if (entries >= (1u << bits)) {
        return true;
    }
    switch (bits) {
        case 8:
            return std::all_of(row, row + width, [entries](uint8_t index) { return index < entries; });
        case 4:
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
                if (index >= entries) {
                    return false;
                }
            }
            return true;
        default:  // 1 bit with a one-entry table: every bit must be 0
            for (uint32_t x = 0; x < width; ++x) {
                if ((row[x / 8] >> (7 - x % 8) & 1) != 0) {
                    return false;
                }
            }
            return true;
    }
}

// The bits outside the default masks of BI_RGB 16 and 32-bit pixels are unused, but some viewers take
// non-zero ones for alpha and show the picture partly transparent; they are cleared.
void ClearUnusedBits(uint8_t* row, uint32_t width, uint16_t bits) {
    if (bits == 32) {
        for (uint32_t x = 0; x < width; ++x) {
            row[std::size_t{x} * 4 + 3] = 0;
        }
    } else if (bits == 16) {
        for (uint32_t x = 0; x < width; ++x) {
            row[std::size_t{x} * 2 + 1] &= 0x7F;
        }
    }
}

void CopyRows(InputFile& input, const BmpSource& source, BmpOutput& out) {
    const BmpLayout& layout = source.layout;
    const uint64_t stride = RowStride(layout.width, layout.bitCount);
    const bool cleanUnused = !layout.bitfields && (layout.bitCount == 16 || layout.bitCount == 32);
    for (uint32_t stored = 0; stored < layout.height; ++stored) {
        const uint32_t y = source.topDown ? stored : layout.height - 1 - stored;
        uint8_t* row = out.Row(y);
        input.ReadAt(source.dataOffset + stride * stored, row, out.rowBytes());
        if (source.paletteEntries > 0 &&
            !IndexesInTable(row, layout.width, layout.bitCount, source.paletteEntries)) {
            ThrowDamaged();
        }
        if (cleanUnused) {
            ClearUnusedBits(row, layout.width, layout.bitCount);
        }
    }
}

// Decodes BI_RLE8 and BI_RLE4 data row by row, bottom-up as stored. Pixels the data skips (with a delta or
// an early end of line or bitmap) keep index 0, and rows it skips are not written at all: the output file
// was sized with zeros. Runs that would leave the row or the picture make the file damaged.
class RleDecoder {
public:
    RleDecoder(InputFile& input, const BmpSource& source, BmpOutput& out)
        : input_(input),
          out_(out),
          width_(source.layout.width),
          height_(source.layout.height),
          four_(source.compression == kBiRle4),
          entries_(source.paletteEntries),
          line_(out.rowBytes(), 0) {}

    void Run(uint64_t dataOffset) {
        input_.Seek(dataOffset);
        for (;;) {
            uint8_t code[2];
            if (!Read(code, 2)) {
                if (row_ >= height_) {
                    return;  // every row ended with its end-of-line; the end-of-bitmap code is missing
                }
                ThrowIncomplete();
            }
            if (code[0] > 0) {
                Room(code[0]);
                for (uint32_t i = 0; i < code[0]; ++i) {
                    Put(four_ ? (i % 2 == 0 ? code[1] >> 4 : code[1] & 0x0F) : code[1]);
                }
                continue;
            }
            switch (code[1]) {
                case 0:  // end of line
                    NextRows(1);
                    x_ = 0;
                    break;
                case 1:  // end of bitmap
                    NextRows(1);
                    return;
                case 2: {  // delta: move right and up
                    uint8_t delta[2];
                    if (!Read(delta, 2)) {
                        ThrowIncomplete();
                    }
                    if (x_ + delta[0] > width_ || row_ + delta[1] > height_) {
                        ThrowDamaged();
                    }
                    x_ += delta[0];
                    if (delta[1] > 0) {
                        NextRows(delta[1]);
                    }
                    break;
                }
                default: {  // a literal run, padded to a 16-bit boundary
                    const uint32_t count = code[1];
                    Room(count);
                    const uint32_t bytes = four_ ? (count + 1) / 2 : count;
                    uint8_t literal[256];
                    if (!Read(literal, (bytes + 1) & ~1u)) {
                        ThrowIncomplete();
                    }
                    for (uint32_t i = 0; i < count; ++i) {
                        Put(four_ ? (i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F) : literal[i]);
                    }
                    break;
                }
            }
        }
    }

private:
    bool Read(uint8_t* data, std::size_t length) {
        if (input_.Read(data, length) == length) {
            return true;
        }
        if (input_.error() != 0) {
            ThrowReadFailed(input_.error());
        }
        return false;
    }

    void Room(uint32_t count) const {
        if (row_ >= height_ || x_ + count > width_) {
            ThrowDamaged();
        }
    }

    void Put(uint32_t index) {
        if (index >= entries_) {
            ThrowDamaged();
        }
        if (four_) {
            line_[x_ / 2] |= static_cast<uint8_t>(x_ % 2 == 0 ? index << 4 : index);
        } else {
            line_[x_] = static_cast<uint8_t>(index);
        }
        ++x_;
    }

    // Stores the current row and moves `count` rows up.
    void NextRows(uint32_t count) {
        if (row_ < height_) {
            std::memcpy(out_.Row(height_ - 1 - row_), line_.data(), line_.size());
            std::fill(line_.begin(), line_.end(), 0);
        }
        row_ += count;
    }

    InputFile& input_;
    BmpOutput& out_;
    uint32_t width_;
    uint32_t height_;
    bool four_;
    uint32_t entries_;
    std::vector<uint8_t> line_;
    uint32_t x_ = 0;
    uint32_t row_ = 0;  // counted from the bottom, as stored
};

}  // namespace

void ConvertBmp(InputFile& input, const OutputFile& target) {
    const BmpSource source = ReadHeaders(input);
    BmpOutput out(target, source.layout);
    if (source.compression == kBiRle8 || source.compression == kBiRle4) {
        RleDecoder(input, source, out).Run(source.dataOffset);
    } else {
        CopyRows(input, source, out);
    }
    out.Finish();
}

}  // namespace drivane::convert

namespace drivane::convert {

namespace {

// One colour channel of a masked pixel, widened to 8 bits.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    explicit MaskChannel(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            maximum = m >> shift;
        }
    }
    uint32_t Of(uint32_t pixel) const {
        if (maximum == 0) {
            return 0;
        }
        return static_cast<uint32_t>((uint64_t{(pixel & mask) >> shift} * 255 + maximum / 2) / maximum);
    }
};

}  // namespace

struct BmpRowDecoder::Masks {
    MaskChannel red{0};
    MaskChannel green{0};
    MaskChannel blue{0};
};

BmpRowDecoder::BmpRowDecoder(const BmpLayout& layout)
    : width_(layout.width), bitCount_(layout.bitCount), palette_(layout.palette), masks_(new Masks) {
    // Plain 16-bit pixels are 5-5-5, plain 32-bit ones 8-8-8 with an unused top byte.
    std::array<uint32_t, 3> masks = layout.masks;
    if (!layout.bitfields && layout.bitCount == 16) {
        masks = {0x7C00, 0x03E0, 0x001F};
    } else if (!layout.bitfields && layout.bitCount == 32) {
        masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    }
    masks_->red = MaskChannel(masks[0]);
    masks_->green = MaskChannel(masks[1]);
    masks_->blue = MaskChannel(masks[2]);
}

BmpRowDecoder::~BmpRowDecoder() = default;
BmpRowDecoder::BmpRowDecoder(BmpRowDecoder&&) noexcept = default;
BmpRowDecoder& BmpRowDecoder::operator=(BmpRowDecoder&&) noexcept = default;

bool BmpRowDecoder::Decode(const uint8_t* row, uint32_t* pixels) const {
    const uint32_t width = width_;
    const auto entries = static_cast<uint32_t>(palette_.size() / 4);
    const auto paletteColour = [&](uint32_t index, uint32_t& out) {
        if (index >= entries) {
            return false;
        }
        const uint8_t* entry = &palette_[std::size_t{index} * 4];
        out = uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0];
        return true;
    };
    switch (bitCount_) {
        case 1:
        case 4:
        case 8: {
            const uint16_t bits = bitCount_;
            const uint32_t perByte = 8 / bits;
            const uint32_t valueMask = (1u << bits) - 1;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t shift = (perByte - 1 - x % perByte) * bits;
                if (!paletteColour(row[x / perByte] >> shift & valueMask, pixels[x])) {
                    return false;
                }
            }
            return true;
        }
        case 24:
            for (uint32_t x = 0; x < width; ++x, row += 3) {
                pixels[x] = uint32_t{row[2]} << 16 | uint32_t{row[1]} << 8 | row[0];
            }
            return true;
        case 16:
        case 32: {
            const Masks& masks = *masks_;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t value = bitCount_ == 16 ? ReadLittle16(row + std::size_t{x} * 2)
                                                       : ReadLittle32(row + std::size_t{x} * 4);
                pixels[x] = masks.red.Of(value) << 16 | masks.green.Of(value) << 8 | masks.blue.Of(value);
            }
            return true;
        }
        default:
            return false;
    }
}

struct BmpRowReader::State {
    std::unique_ptr<InputFile> input;
    BmpSource source;
    std::vector<uint8_t> row;
    std::optional<BmpRowDecoder> decoder;
};

BmpRowReader::BmpRowReader() = default;
BmpRowReader::~BmpRowReader() = default;

bool BmpRowReader::Open(const std::string& path) {
    state_.reset();
    try {
        auto state = std::make_unique<State>();
        state->input = std::make_unique<InputFile>(path);
        if (state->input->size() < 2) {
            return false;
        }
        char signature[2] = {};
        state->input->ReadAt(0, signature, 2);
        if (signature[0] != 'B' || signature[1] != 'M') {
            return false;
        }
        state->source = ReadHeaders(*state->input);
        if (state->source.compression == kBiRle8 || state->source.compression == kBiRle4) {
            return false;  // the converter expands run-length data; a bitmap it wrote never has any
        }
        const BmpLayout& layout = state->source.layout;
        state->row.resize((std::size_t{layout.width} * layout.bitCount + 7) / 8);
        state->decoder.emplace(layout);
        state_ = std::move(state);
        return true;
    } catch (const PictureFault&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

uint32_t BmpRowReader::width() const {
    return state_ ? state_->source.layout.width : 0;
}

uint32_t BmpRowReader::height() const {
    return state_ ? state_->source.layout.height : 0;
}

bool BmpRowReader::ReadRow(uint32_t y, uint32_t* pixels) {
    if (!state_ || y >= height()) {
        return false;
    }
    const BmpSource& source = state_->source;
    const BmpLayout& layout = source.layout;
    const uint32_t stored = source.topDown ? y : layout.height - 1 - y;
    try {
        state_->input->ReadAt(source.dataOffset + RowStride(layout.width, layout.bitCount) * stored,
                              state_->row.data(), state_->row.size());
    } catch (const PictureFault&) {
        return false;
    }
    return state_->decoder->Decode(state_->row.data(), pixels);
}

}  // namespace drivane::convert
