#include "PictureFiles.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include <jpeglib.h>

namespace drivane::test {

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << "rgb(" << int{colour.r} << "," << int{colour.g} << "," << int{colour.b} << ")";
}

int Distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

namespace {

uint32_t Le(const std::string& bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

}  // namespace

std::string BmpFile::Row(int y) const {
    return bytes.substr(dataOffset + static_cast<std::size_t>(height - 1 - y) * stride(), stride());
}

Rgb BmpFile::Pixel(int x, int y) const {
    const std::string row = Row(y);
    const auto at = static_cast<std::size_t>(x) * 3;
    return {static_cast<uint8_t>(row[at + 2]), static_cast<uint8_t>(row[at + 1]),
            static_cast<uint8_t>(row[at])};
}

::testing::AssertionResult ReadBmp(const std::string& path, BmpFile& bmp) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << "no file at " << path;
    }
    std::ostringstream content;
    content << in.rdbuf();
    bmp.bytes = content.str();
    const std::string& b = bmp.bytes;
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) {
        return ::testing::AssertionFailure() << "no BMP header (" << b.size() << " bytes)";
    }
    bmp.fileSize = Le(b, 2, 4);
    bmp.dataOffset = Le(b, 10, 4);
    bmp.headerSize = Le(b, 14, 4);
    bmp.width = static_cast<int32_t>(Le(b, 18, 4));
    bmp.height = static_cast<int32_t>(Le(b, 22, 4));
    const uint32_t planes = Le(b, 26, 2);
    bmp.bitCount = static_cast<uint16_t>(Le(b, 28, 2));
    bmp.compression = Le(b, 30, 4);
    bmp.imageSize = Le(b, 34, 4);
    bmp.coloursUsed = Le(b, 46, 4);
    if (Le(b, 6, 4) != 0 || bmp.headerSize != 40 || planes != 1 || bmp.width <= 0 || bmp.height <= 0) {
        return ::testing::AssertionFailure() << "bad header fields";
    }
    if (bmp.compression != 0 && bmp.compression != 3) {
        return ::testing::AssertionFailure() << "compression " << bmp.compression;
    }
    std::size_t at = 54;
    bmp.masks.clear();
    if (bmp.compression == 3) {
        for (int i = 0; i < 3; ++i, at += 4) {
            bmp.masks.push_back(Le(b, at, 4));
        }
    }
    std::size_t entries = bmp.coloursUsed;
    if (entries == 0 && bmp.bitCount <= 8) {
        entries = std::size_t{1} << bmp.bitCount;
    }
    bmp.palette = b.substr(at, entries * 4);
    at += entries * 4;
    const std::size_t image = bmp.stride() * static_cast<std::size_t>(bmp.height);
    if (bmp.dataOffset != at || bmp.imageSize != image || bmp.fileSize != b.size() ||
        at + image != b.size()) {
        return ::testing::AssertionFailure()
               << "sizes disagree: offset " << bmp.dataOffset << " (expected " << at << "), image "
               << bmp.imageSize << " (" << image << "), file " << bmp.fileSize << " (" << b.size() << ")";
    }
    const std::size_t used = (static_cast<std::size_t>(bmp.width) * bmp.bitCount + 7) / 8;
    for (int y = 0; y < bmp.height; ++y) {
        const std::string row = bmp.Row(y);
        if (row.find_first_not_of('\0', used) != std::string::npos) {
            return ::testing::AssertionFailure() << "non-zero padding in row " << y;
        }
    }
    return ::testing::AssertionSuccess();
}

std::string EncodeJpeg(const JpegPicture& picture) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 1   ? JCS_GRAYSCALE
                           : picture.components == 4 ? JCS_CMYK
                                                     : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (picture.components == 4) {
        jpeg_set_colorspace(&cinfo, JCS_CMYK);  // sets write_Adobe_marker
        cinfo.write_Adobe_marker = picture.adobeMarker ? TRUE : FALSE;
    }
    jpeg_set_quality(&cinfo, picture.quality, TRUE);
    if (picture.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t rowSize =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(picture.samples.data() + cinfo.next_scanline * rowSize);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

namespace {

int WriteToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

// giflib wants colour maps of 2^n entries; the rest is filled with black.
ColorMapObject* MakeMap(const std::vector<Rgb>& colours) {
    if (colours.empty()) {
        return nullptr;
    }
    int size = 2;
    while (size < static_cast<int>(colours.size())) {
        size *= 2;
    }
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i) {
        entries[i] = {colours[i].r, colours[i].g, colours[i].b};
    }
    return GifMakeMapObject(size, entries.data());
}

}  // namespace

std::string EncodeGif(const GifPicture& picture) {
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToString, &error);
    EXPECT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(picture.globalMap);
    EXPECT_EQ(EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global), GIF_OK);
    GifFreeMapObject(global);
    for (const GifFrame& frame : picture.frames) {
        for (const int transparent : frame.transparentBefore) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        }
        ColorMapObject* local = MakeMap(frame.localMap);
        EXPECT_EQ(
            EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local),
            GIF_OK);
        GifFreeMapObject(local);
        // giflib writes lines in the order given; an interlaced frame stores its rows pass by pass.
        std::vector<int> order;
        if (frame.interlaced) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
                for (int y = start; y < frame.height; y += step) {
                    order.push_back(y);
                }
            }
        } else {
            for (int y = 0; y < frame.height; ++y) {
                order.push_back(y);
            }
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
        for (const int y : order) {
            std::copy_n(frame.indexes.begin() + y * frame.width, frame.width, line.begin());
            EXPECT_EQ(EGifPutLine(gif, line.data(), frame.width), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return bytes;
}

std::string BmpInput::Bytes() const {
    const bool core = headerSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    const bool masksAfter = headerSize == 40 && !masks.empty();
    const std::size_t offset =
        14 + headerSize + (masksAfter ? masks.size() * 4 : 0) + palette.size() * entrySize;
    std::string out = "BM";
    Put32(out, static_cast<uint32_t>(offset + pixels.size()));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(offset));
    std::string info;
    Put32(info, headerSize);
    if (core) {
        Put16(info, static_cast<uint32_t>(width));
        Put16(info, static_cast<uint32_t>(height));
        Put16(info, planes);
        Put16(info, bitCount);
    } else {
        Put32(info, static_cast<uint32_t>(width));
        Put32(info, static_cast<uint32_t>(height));
        Put16(info, planes);
        Put16(info, bitCount);
        Put32(info, compression);
        Put32(info, static_cast<uint32_t>(pixels.size()));
        Put32(info, 3780);  // 96 dpi, kept by the converter
        Put32(info, 3780);
        Put32(info, coloursUsed);
        Put32(info, 0);
        if (!masksAfter) {
            for (const uint32_t mask : masks) {
                Put32(info, mask);
            }
        }
        info.resize(headerSize, '\0');  // colour space fields of V4/V5 headers stay zero
    }
    out += info;
    if (masksAfter) {
        for (const uint32_t mask : masks) {
            Put32(out, mask);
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

}  // namespace drivane::test
