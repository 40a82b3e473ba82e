/*
 * Builds BMP files byte by byte as input for the converter and takes its output apart again.
 * ReadBmp loads a file into a BmpFile, fills in the header fields and checks them against the
 * file's real length; Row and Pixel then find their bytes through those fields, so they need a
 * BmpFile that ReadBmp has accepted. BmpInput::Bytes works the other way and checks nothing, which
 * lets a test write headers that contradict their pixels.
 */
#include "PictureFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>

#include "support/TempHome.h"

namespace drivane::test {

int Distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string BmpFile::Row(int y) const {
    // Rows are stored bottom-up, so the picture's top row comes last: with a height of 2 and a
    // stride of 8, row 0 starts 8 bytes after dataOffset.
    return bytes.substr(dataOffset + static_cast<std::size_t>(height - 1 - y) * stride(), stride());
}

Rgb BmpFile::Pixel(int x, int y) const {
    // Read in place: the tests ask every pixel of large pictures, and a copy of the row for each costs
    // seconds in the sanitizer build.
    const std::size_t at =
        dataOffset + static_cast<std::size_t>(height - 1 - y) * stride() + static_cast<std::size_t>(x) * 3;
    // A stored pixel is blue, green, red, hence the reversed offsets; at() throws when the
    // position lies past the end of the file.
    return {static_cast<uint8_t>(bytes.at(at + 2)), static_cast<uint8_t>(bytes.at(at + 1)),
            static_cast<uint8_t>(bytes.at(at))};
}

::testing::AssertionResult ReadBmp(const std::string& path, BmpFile& bmp) {
    if (!std::ifstream(path, std::ios::binary)) {
        return ::testing::AssertionFailure() << "no file at " << path;
    }
    bmp.bytes = ReadBytes(path);
    const std::string& b = bmp.bytes;
    // 54 is the 14-byte file header plus the 40-byte info header, so the fixed offsets read below
    // lie inside the file.
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) {
        return ::testing::AssertionFailure() << "no BMP header (" << b.size() << " bytes)";
    }
    bmp.fileSize = ReadLittle32(b.data() + 2);
    bmp.dataOffset = ReadLittle32(b.data() + 10);
    bmp.headerSize = ReadLittle32(b.data() + 14);
    // Read as signed, so that a top-down file, which has a negative height, is refused below.
    bmp.width = static_cast<int32_t>(ReadLittle32(b.data() + 18));
    bmp.height = static_cast<int32_t>(ReadLittle32(b.data() + 22));
    const uint32_t planes = ReadLittle16(b.data() + 26);
    bmp.bitCount = static_cast<uint16_t>(ReadLittle16(b.data() + 28));
    bmp.compression = ReadLittle32(b.data() + 30);
    bmp.imageSize = ReadLittle32(b.data() + 34);
    bmp.coloursUsed = ReadLittle32(b.data() + 46);
    if (ReadLittle32(b.data() + 6) != 0 || bmp.headerSize != 40 || planes != 1 || bmp.width <= 0 ||
        bmp.height <= 0) {
        return ::testing::AssertionFailure() << "bad header fields";
    }
    if (bmp.compression != 0 && bmp.compression != 3) {
        return ::testing::AssertionFailure() << "compression " << bmp.compression;
    }
    std::size_t at = 54;
    bmp.masks.clear();
    if (bmp.compression == 3) {
        for (int i = 0; i < 3; ++i, at += 4) {
            bmp.masks.push_back(ReadLittle32(b.data() + at));
        }
    }
    // Zero colours used stands for a full table at 8 bits and below: 8 bits give 256 entries, 1024
    // bytes.
    std::size_t entries = bmp.coloursUsed;
    if (entries == 0 && bmp.bitCount <= 8) {
        entries = std::size_t{1} << bmp.bitCount;
    }
    bmp.palette = b.substr(at, entries * 4);
    at += entries * 4;
    // For 2 x 2 pixels of 24 bits the stride is 8, the image 16 bytes and the file 54 + 16 = 70;
    // trailing bytes make the comparison fail.
    const std::size_t image = bmp.stride() * static_cast<std::size_t>(bmp.height);
    if (bmp.dataOffset != at || bmp.imageSize != image || bmp.fileSize != b.size() ||
        at + image != b.size()) {
        return ::testing::AssertionFailure()
               << "sizes disagree: offset " << bmp.dataOffset << " (expected " << at << "), image "
               << bmp.imageSize << " (" << image << "), file " << bmp.fileSize << " (" << b.size() << ")";
    }
    // Bytes of a row that hold pixels: 2 pixels of 24 bits use 6 of 8, so the last two must be
    // zero. Spare bits inside the last used byte are not looked at.
    const std::size_t used = (static_cast<std::size_t>(bmp.width) * bmp.bitCount + 7) / 8;
    for (int y = 0; y < bmp.height; ++y) {
        const std::string_view row = std::string_view(b).substr(
            at + static_cast<std::size_t>(bmp.height - 1 - y) * bmp.stride(), bmp.stride());
        if (row.find_first_not_of('\0', used) != std::string_view::npos) {
            return ::testing::AssertionFailure() << "non-zero padding in row " << y;
        }
    }
    return ::testing::AssertionSuccess();
}

std::string BmpInput::Bytes() const {
    const bool core = headerSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    // Longer headers carry the masks within headerSize; counting them again would move the offset.
    const bool masksAfter = headerSize == 40 && !masks.empty();
    const std::size_t offset =
        14 + headerSize + (masksAfter ? masks.size() * 4 : 0) + palette.size() * entrySize;
    std::string out = "BM";
    AppendLittle32(out, static_cast<uint32_t>(offset + pixels.size()));
    AppendLittle32(out, 0);
    AppendLittle32(out, static_cast<uint32_t>(offset));
    std::string info;
    AppendLittle32(info, headerSize);
    if (core) {
        AppendLittle16(info, static_cast<uint32_t>(width));
        AppendLittle16(info, static_cast<uint32_t>(height));
        AppendLittle16(info, planes);
        AppendLittle16(info, bitCount);
    } else {
        AppendLittle32(info, static_cast<uint32_t>(width));
        AppendLittle32(info, static_cast<uint32_t>(height));
        AppendLittle16(info, planes);
        AppendLittle16(info, bitCount);
        AppendLittle32(info, compression);
        // The length of the pixels as given, not one derived from width and height.
        AppendLittle32(info, static_cast<uint32_t>(pixels.size()));
        AppendLittle32(info, 3780);  // 96 dpi, kept by the converter
        AppendLittle32(info, 3780);
        AppendLittle32(info, coloursUsed);
        AppendLittle32(info, 0);
        if (!masksAfter) {
            for (const uint32_t mask : masks) {
                AppendLittle32(info, mask);
            }
        }
        info.resize(headerSize, '\0');  // colour space fields of V4/V5 headers stay zero
    }
    out += info;
    if (masksAfter) {
        for (const uint32_t mask : masks) {
            AppendLittle32(out, mask);
        }
    }
    for (const Rgb& colour : palette) {
        out.push_back(static_cast<char>(colour.b));
        out.push_back(static_cast<char>(colour.g));
        out.push_back(static_cast<char>(colour.r));
        if (!core) {
            out.push_back('\x7F');  // the reserved byte: the converter writes 0
        }
    }
    return out + pixels;
}

// Two rows of 6 pixel bytes and 2 padding bytes make the 16. The padding is 0x40 too, which
// ReadBmp would refuse in the converter's output.
std::string SmallBmp() {
    BmpInput input{.width = 2, .height = 2, .bitCount = 24};
    input.pixels = std::string(16, '\x40');
    return input.Bytes();
}

}  // namespace drivane::test
