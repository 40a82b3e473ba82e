/*
 * Encodes JPEG with libjpeg and GIF with giflib into strings, and writes such strings to disk.
 * Both encoders return an empty string when a picture has too few samples, and WriteFileBytes
 * reports empty bytes as a failure, so callers can chain them and test one result. For a GIF, the
 * screen descriptor goes out first, then each frame through PutFrame, with giflib handing its
 * output to WriteToString.
 */
#include "PictureEncoders.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include <jpeglib.h>

namespace drivane::pictures {

// The int conversions make the channels print as numbers; a uint8_t would print as a character.
std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << "rgb(" << int{colour.r} << "," << int{colour.g} << "," << int{colour.b} << ")";
}

std::string EncodeJpeg(const JpegPicture& picture) {
    const std::size_t rowSize =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.components);
    // Extra samples are allowed and ignored.
    if (picture.samples.size() < rowSize * static_cast<std::size_t>(picture.height)) {
        return {};
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);  // exits on a libjpeg error: our own pictures are never damaged
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates and grows the memory itself. It stays ours
    // after jpeg_destroy_compress, hence the std::free once the bytes are copied.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 1   ? JCS_GRAYSCALE
                           : picture.components == 4 ? JCS_CMYK
                                                     : JCS_RGB;
    // Reads in_color_space, so that must be set by now, and resets the other parameters, so
    // quality, marker and progression have to follow.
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
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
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

// giflib takes a return value other than `length` as a failed write.
int WriteToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

// giflib wants colour maps of 2^n entries; the rest is filled with black.
ColorMapObject* MakeMap(const std::vector<Rgb>& colours) {
    // A null map tells giflib to write none; a frame without one uses the global map.
    if (colours.empty()) {
        return nullptr;
    }
    // Five colours give a map of 8 entries, and a single colour gives 2.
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

// giflib writes lines in the order given; an interlaced frame stores its rows pass by pass.
std::vector<int> StoredRowOrder(const GifFrame& frame) {
    std::vector<int> order;
    if (frame.interlaced) {
        // Each pair is a pass's first row and step. A height of 10 gives 0 8, 4, 2 6, 1 3 5 7 9.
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
    return order;
}

bool PutFrame(GifFileType* gif, const GifFrame& frame) {
    if (frame.indexes.size() <
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
        return false;
    }
    bool ok = true;
    // Writes one graphics control block per entry, ahead of the image descriptor because such a
    // block applies to the image after it. An empty list writes none.
    for (const int transparent : frame.transparentBefore) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    }
    ColorMapObject* local = MakeMap(frame.localMap);
    ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                local) == GIF_OK;
    // giflib has made its own copy of the map, so ours is freed here, whether or not the call
    // succeeded; null is accepted.
    GifFreeMapObject(local);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
    for (const int y : StoredRowOrder(frame)) {
        // `y` is a row of the picture, not its place in the file. The copy is needed because
        // EGifPutLine takes a non-const line.
        std::copy_n(frame.indexes.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                    line.begin());
        ok = ok && EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
    }
    return ok;
}

}  // namespace

std::string EncodeGif(const GifPicture& picture) {
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteToString, &error);
    if (gif == nullptr) {
        return {};
    }
    // Has to precede EGifPutScreenDesc, which writes the version into the header.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(picture.globalMap);
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global) == GIF_OK;
    GifFreeMapObject(global);
    for (const GifFrame& frame : picture.frames) {
        ok = ok && PutFrame(gif, frame);
    }
    // The close comes first in the expression so that it runs, and frees `gif`, even after a
    // failed frame. Its own failure counts too.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? bytes : std::string();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors still hidden in the stream's buffer. A file that could not be
    // opened also ends up false here, as the stream keeps its failed state.
    return !bytes.empty() && static_cast<bool>(out.flush());
}

}  // namespace drivane::pictures
