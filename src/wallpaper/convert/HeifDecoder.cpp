#include "wallpaper/convert/Decoders.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/FileIo.h"
#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/HeifLibrary.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

// Its own namespace: the unity build puts the decoders into one translation unit.
namespace heif {
namespace {

// libheif decodes a picture whole: its coded planes, then the RGB picture converted from them, both held at
// once for a moment. A picture is refused before decoding when that would take more than this; at 8 bits
// and without alpha it allows some 170 megapixels, more than any camera writes into a HEIF file.
constexpr uint64_t kMaxDecoderMemoryMegabytes = 1024;
constexpr uint64_t kMaxDecoderMemory = kMaxDecoderMemoryMegabytes * 1024 * 1024;

// libheif's own limit on the sides of every image item it meets, the tiles of a grid included, checked
// before it allocates them. The longest side we take at all is the sensible bound.
constexpr int kMaxItemSide = static_cast<int>(kMaxSide);

// libheif pulls the file through these, item by item as it needs them, so the file is never held whole.
// Each read is one positioned read of the file: libheif seeks before most of them.
struct FileReader {
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
    int error = 0;               // errno of a failed read; libheif only learns that the read failed
    bool compactLayout = false;  // the file's major brand is one libheif does not know yet
};

int64_t GetPosition(void* userdata) {
    return static_cast<FileReader*>(userdata)->position;
}

int ReadBytes(void* data, std::size_t size, void* userdata) {
    auto* reader = static_cast<FileReader*>(userdata);
    auto* out = static_cast<uint8_t*>(data);
    while (size > 0) {
        const std::ptrdiff_t got =
            fileio::ReadAt(reader->fd, out, size, static_cast<uint64_t>(reader->position));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            reader->error = errno;
            return 1;
        }
        if (got == 0) {
            return 1;  // the file ended first
        }
        out += got;
        size -= static_cast<std::size_t>(got);
        reader->position += got;
    }
    return 0;
}

int SeekTo(int64_t position, void* userdata) {
    auto* reader = static_cast<FileReader*>(userdata);
    if (position < 0 || position > reader->size) {
        return 1;
    }
    reader->position = position;
    return 0;
}

heif_reader_grow_status WaitForFileSize(int64_t targetSize, void* userdata) {
    return targetSize > static_cast<FileReader*>(userdata)->size ? heif_reader_grow_status_size_beyond_eof
                                                                 : heif_reader_grow_status_size_reached;
}

const heif_reader kReader = {
    .reader_api_version = 1,
    .get_position = GetPosition,
    .read = ReadBytes,
    .seek = SeekTo,
    .wait_for_file_size = WaitForFileSize,
};

struct ContextFree {
    void operator()(heif_context* context) const { Heif().heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { Heif().heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { Heif().heif_image_release(image); }
};

[[noreturn]] void ThrowFor(const heif_error& error, const FileReader& reader) {
    if (reader.error != 0) {
        ThrowReadFailed(reader.error);
    }
    if (reader.compactLayout) {
        // libheif takes the short 'mini' box for a broken file.
        ThrowUnsupported("HEIF files in the compact layout (brand mif3)");
    }
    switch (error.subcode) {
        case heif_suberror_End_of_data:
            ThrowIncomplete();
        case heif_suberror_Security_limit_exceeded:
            ThrowTooLarge();
        case heif_suberror_Unsupported_codec:
            ThrowUnsupported("HEIF pictures in this compression format");
        default:
            break;
    }
    switch (error.code) {
        case heif_error_Memory_allocation_error:
            throw std::bad_alloc();
        case heif_error_Unsupported_filetype:
            // Files of brands libheif does not read, such as image sequences without a still picture.
            ThrowUnsupported("HEIF files of this kind");
        case heif_error_Unsupported_feature:
            ThrowUnsupported("the HEIF features this picture uses");
        default:
            ThrowDamaged();
    }
}

void Check(const heif_error& error, const FileReader& reader) {
    if (error.code != heif_error_Ok) {
        ThrowFor(error, reader);
    }
}

// Refuses, before libheif allocates anything for it, a picture too large for a wallpaper or for the
// memory its decoding takes. The coded size (ispe) is what the decoder allocates; the size after cropping
// and rotation is what we store.
void CheckSize(const HeifLibrary& lib, const heif_image_handle* handle, const BmpLayout& layout, bool alpha) {
    CheckBmpLayout(layout);
    const int codedWidth = lib.heif_image_handle_get_ispe_width(handle);
    const int codedHeight = lib.heif_image_handle_get_ispe_height(handle);
    if (codedWidth <= 0 || codedHeight <= 0) {
        ThrowDamaged();
    }
    CheckBmpLayout(BmpLayout::Rgb24(static_cast<uint32_t>(codedWidth), static_cast<uint32_t>(codedHeight)));
    // Coded planes at full resolution (the most a chroma format takes), two bytes a sample past 8 bits,
    // and the 8-bit interleaved picture converted from them.
    const int bits = lib.heif_image_handle_get_luma_bits_per_pixel(handle);
    const uint64_t channels = alpha ? 4 : 3;
    const uint64_t perPixel = channels * (bits > 8 ? 2 : 1) + channels;
    if (uint64_t{static_cast<uint32_t>(codedWidth)} * static_cast<uint32_t>(codedHeight) * perPixel >
        kMaxDecoderMemory) {
        throw PictureFault(PictureFault::Side::Source, "the picture needs more than " +
                                                           std::to_string(kMaxDecoderMemoryMegabytes) +
                                                           " MB of memory to decode");
    }
}

// Exact x * y / 255 rounded, without a division.
inline uint8_t Scale255(unsigned x, unsigned y) {
    const unsigned t = x * y + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

void RgbToBgr(const uint8_t* rgb, uint8_t* bgr, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = rgb[0];
    }
}

// A transparent wallpaper shows the desktop's colour behind it, which is black.
void RgbaOverBlackToBgr(const uint8_t* rgba, uint8_t* bgr, std::size_t width, bool premultiplied) {
    for (std::size_t x = 0; x < width; ++x, rgba += 4, bgr += 3) {
        const unsigned alpha = premultiplied ? 255 : rgba[3];
        bgr[0] = Scale255(rgba[2], alpha);
        bgr[1] = Scale255(rgba[1], alpha);
        bgr[2] = Scale255(rgba[0], alpha);
    }
}

void Convert(InputFile& input, const OutputFile& target) {
    const HeifLibrary& lib = Heif();
    FileReader reader{.fd = input.descriptor(), .size = static_cast<int64_t>(input.size())};
    // The 'ftyp' box is there (the caller saw its type); its major brand follows the type.
    char brand[4] = {};
    if (input.size() >= 12) {
        input.ReadAt(8, brand, sizeof brand);
        reader.compactLayout = std::memcmp(brand, "mif3", 4) == 0;
    }
    const std::unique_ptr<heif_context, ContextFree> context(lib.heif_context_alloc());
    if (!context) {
        throw std::bad_alloc();
    }
    lib.heif_context_set_maximum_image_size_limit(context.get(), kMaxItemSide);
    Check(lib.heif_context_read_from_reader(context.get(), &kReader, &reader, nullptr), reader);

    // The picture the file names as its own: what a viewer shows, also for a file holding several
    // pictures or a still with a sequence.
    heif_image_handle* primary = nullptr;
    Check(lib.heif_context_get_primary_image_handle(context.get(), &primary), reader);
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);

    // libheif applies the file's own turns, mirrors and crop (irot, imir, clap) while decoding, which is
    // how the picture is meant to be shown. An Exif orientation the file may also carry says the same
    // thing again for other readers and is left alone.
    const int width = lib.heif_image_handle_get_width(handle.get());
    const int height = lib.heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) {
        ThrowDamaged();
    }
    const BmpLayout layout = BmpLayout::Rgb24(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const bool alpha = lib.heif_image_handle_has_alpha_channel(handle.get()) != 0;
    CheckSize(lib, handle.get(), layout, alpha);

    // Before the decoding, so that a full disk is found out before the work.
    BmpOutput out(target, layout);

    // Interleaved RGB and RGBA are 8 bits a sample: libheif reduces 10- and 12-bit pictures to them (and
    // converts YCbCr by the file's own matrix). Colour profiles are not applied.
    heif_image* decoded = nullptr;
    Check(lib.heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr),
          reader);
    const std::unique_ptr<heif_image, ImageRelease> image(decoded);

    int stride = 0;
    const uint8_t* pixels = lib.heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (pixels == nullptr || lib.heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
        lib.heif_image_get_height(image.get(), heif_channel_interleaved) != height ||
        lib.heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
        ThrowDamaged();
    }
    const bool premultiplied = lib.heif_image_is_premultiplied_alpha(image.get()) != 0;
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = pixels + static_cast<std::size_t>(stride) * y;
        if (alpha) {
            RgbaOverBlackToBgr(row, out.Row(y), layout.width, premultiplied);
        } else {
            RgbToBgr(row, out.Row(y), layout.width);
        }
    }
    out.Finish();
}

}  // namespace
}  // namespace heif

void ConvertHeif(InputFile& input, const OutputFile& target) {
    heif::Convert(input, target);
}

}  // namespace drivane::convert
