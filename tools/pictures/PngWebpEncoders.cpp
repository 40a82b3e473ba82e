/*
 * Turns in-memory pictures into PNG bytes through libpng and into still or animated WebP bytes
 * through libwebp, giving an empty string on failure. A PNG is packed row by row into the file's
 * own bit layout, then written under a setjmp guard while libpng hands its output to a callback
 * that appends to a string. Both WebP paths share one import step that fills the configuration and
 * a self-freeing picture. Sample buffers must hold width × height × channels values, since rows
 * are found by computed offsets.
 */
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <csetjmp>
#include <memory>

#include "PictureEncoders.h"

namespace drivane::pictures {

namespace {

// The I/O pointer is the string given to png_set_write_fn; libpng calls this repeatedly, so the
// pieces must be appended in order.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Does nothing but must be passed: with a null flush function libpng would fall back to its stdio
// one and treat the string as a FILE.
void Flush(png_structp) {}

// Samples per pixel; grey and palette pictures both take the default of one.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// One row as the file stores it: samples packed most significant bits first, 16-bit ones big-endian.
std::vector<png_byte> PackRow(const PngPicture& picture, int y) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * ChannelsOf(picture.colourType);
    const uint16_t* samples = picture.samples.data() + count * static_cast<std::size_t>(y);
    // Rounds up to whole bytes: ten 1-bit samples need (10 + 7) / 8 = 2. The zero fill matters
    // because smaller samples are ORed in.
    std::vector<png_byte> row((count * static_cast<std::size_t>(picture.bitDepth) + 7) / 8);
    for (std::size_t i = 0; i < count; ++i) {
        if (picture.bitDepth == 16) {
            row[i * 2] = static_cast<png_byte>(samples[i] >> 8);
            row[i * 2 + 1] = static_cast<png_byte>(samples[i]);
        } else {
            const std::size_t bit = i * static_cast<std::size_t>(picture.bitDepth);
            // With bit depth 2, sample 5 starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4,
            // so a value of 3 adds 0x30. Samples must fit the bit depth, as nothing masks them.
            row[bit / 8] |= static_cast<png_byte>(samples[i] << (8 - picture.bitDepth - bit % 8));
        }
    }
    return row;
}

// Everything with a destructor stays out of this function: libpng longjmps out of it on error.
bool WritePng(png_structp png, png_infop info, const PngPicture& picture, png_bytepp rows,
              std::string& bytes) {
    // Returns 0 when first called; a later libpng error jumps back here with a nonzero value, so
    // this must precede the calls below.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, &bytes, AppendToString, Flush);
    png_set_compression_level(png, picture.compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // Entries past 256, the most a PNG palette can hold, are dropped.
    const std::size_t colours = std::min<std::size_t>(picture.palette.size(), 256);
    for (std::size_t i = 0; i < colours; ++i) {
        palette[i] = {picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
    }
    if (colours > 0) {
        png_set_PLTE(png, info, palette, static_cast<int>(colours));
    }
    if (!picture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()),
                     nullptr);
    }
    png_write_info(png, info);
    // Runs all Adam7 passes itself when interlacing is on, so it needs every full row at once.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Frees the libwebp picture on every way out of a scope, but only once Import has initialised it
// and set the flag.
struct WebpPictureHolder {
    WebPPicture picture{};
    bool ready = false;
    ~WebpPictureHolder() {
        if (ready) {
            WebPPictureFree(&picture);
        }
    }
};

bool Import(const WebpPicture& source, WebpPictureHolder& holder, WebPConfig& config) {
    if (!WebPConfigInit(&config) || !WebPPictureInit(&holder.picture)) {
        return false;
    }
    config.lossless = source.lossless ? 1 : 0;
    config.quality = static_cast<float>(source.quality);
    config.method = source.method;
    // Must be set before the import, which picks ARGB or YUV storage by it.
    holder.picture.use_argb = 1;
    holder.picture.width = source.width;
    holder.picture.height = source.height;
    // Set before the import so that a failed one is still cleaned up.
    holder.ready = true;
    return WebPPictureImportRGBA(&holder.picture, source.rgba.data(), source.width * 4) != 0;
}

}  // namespace

// Owns the vectors and the output string itself, so that a longjmp into WritePng skips no
// destructors.
std::string EncodePng(const PngPicture& picture) {
    std::vector<std::vector<png_byte>> packed;
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y) {
        packed.push_back(PackRow(picture, y));
    }
    // These pointers refer to the buffers in packed, which must stay alive and unchanged until
    // WritePng returns.
    for (auto& row : packed) {
        rows.push_back(row.data());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::string bytes;
    const bool written = info != nullptr && WritePng(png, info, picture, rows.data(), bytes);
    // Reached on success and failure alike; it accepts null pointers, so a failed creation needs
    // no separate path.
    png_destroy_write_struct(&png, &info);
    return written ? bytes : std::string();
}

std::string EncodeWebp(const WebpPicture& source) {
    WebPConfig config;
    WebpPictureHolder holder;
    if (!Import(source, holder, config)) {
        return {};
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    holder.picture.writer = WebPMemoryWrite;
    holder.picture.custom_ptr = &writer;
    const bool encoded = WebPEncode(&config, &holder.picture) != 0;
    // Copied before the writer's buffer is released on the next line; a partial result is
    // discarded below.
    std::string bytes(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    return encoded ? bytes : std::string();
}

std::string EncodeWebpAnimation(const std::vector<WebpPicture>& frames) {
    if (frames.empty()) {
        return {};
    }
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        return {};
    }
    // The first frame sets the canvas size, which the others must share.
    const std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(frames[0].width, frames[0].height, &options), WebPAnimEncoderDelete);
    if (!encoder) {
        return {};
    }
    // Start time of the next frame in milliseconds.
    int timestamp = 0;
    for (const WebpPicture& frame : frames) {
        WebPConfig config;
        WebpPictureHolder holder;
        if (!Import(frame, holder, config) ||
            !WebPAnimEncoderAdd(encoder.get(), &holder.picture, timestamp, &config)) {
            return {};
        }
        timestamp += 100;
    }
    WebPData data;
    WebPDataInit(&data);
    // The null frame marks the end and gives the last picture its duration: three frames start at
    // 0, 100 and 200, and this call closes at 300.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &data)) {
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return bytes;
}

}  // namespace drivane::pictures
