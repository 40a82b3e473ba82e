/*
 * Turns a HeifPicture into the bytes of a HEIC or AVIF file held in memory. EncodeHeif picks the
 * encoder, has MakeImage copy the samples into a libheif image, encodes that into a context and
 * lets the context write itself out through Append. The libheif objects are held by unique_ptr
 * with the deleters below, so each early return frees what was made so far.
 */
#include "HeifEncoder.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace drivane::pictures {

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct OptionsFree {
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

// libheif calls this with pieces of the file; `userdata` is the string whose address EncodeHeif
// passes to heif_context_write.
heif_error Append(heif_context*, const void* data, std::size_t size, void* userdata) {
    static_cast<std::string*>(userdata)->append(static_cast<const char*>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// The picture's samples into a new image, at `bits` bits a sample.
std::unique_ptr<heif_image, ImageRelease> MakeImage(const HeifPicture& picture) {
    // Above 8 bits a sample takes two bytes, low byte first, and the chroma chosen must agree with
    // how the loop below stores them.
    const bool deep = picture.bits > 8;
    heif_chroma chroma = picture.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (deep) {
        chroma = picture.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE;
    }
    heif_image* created = nullptr;
    if (heif_image_create(picture.width, picture.height, heif_colorspace_RGB, chroma, &created).code !=
        heif_error_Ok) {
        return nullptr;
    }
    std::unique_ptr<heif_image, ImageRelease> image(created);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, picture.width, picture.height,
                             picture.bits)
            .code != heif_error_Ok) {
        return nullptr;
    }
    // The stride is libheif's row length in bytes and may exceed the samples of a row, so each
    // output row is found through it while input rows are packed.
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const std::size_t channels = picture.alpha ? 4 : 3;
    const std::size_t rowSamples = static_cast<std::size_t>(picture.width) * channels;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* in = picture.samples.data() + static_cast<std::size_t>(y) * rowSamples;
        uint8_t* out = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (!deep) {
            std::memcpy(out, in, rowSamples);
            continue;
        }
        const unsigned top = (1u << picture.bits) - 1;
        for (std::size_t i = 0; i < rowSamples; ++i) {
            // Scales 0..255 to 0..top, rounding to the nearest. At 10 bits top is 1023, so 100
            // gives (102300 + 127) / 255 = 401, stored as 91 01, and 255 gives exactly 1023.
            const unsigned value = (in[i] * top + 127) / 255;
            out[i * 2] = static_cast<uint8_t>(value & 0xFF);
            out[i * 2 + 1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return image;
}

}  // namespace

bool CanEncodeHeif() {
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0 &&
           heif_have_encoder_for_format(heif_compression_AV1) != 0;
}

std::string EncodeHeif(const HeifPicture& picture) {
    // The size must match exactly, as MakeImage reads the samples without checking bounds.
    if (picture.samples.size() !=
        static_cast<std::size_t>(picture.width) * picture.height * (picture.alpha ? 4 : 3)) {
        return {};
    }
    // Declared before the encoder, so it is destroyed after it.
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    heif_encoder* got = nullptr;
    if (heif_context_get_encoder_for_format(context.get(),
                                            picture.av1 ? heif_compression_AV1 : heif_compression_HEVC, &got)
            .code != heif_error_Ok) {
        return {};
    }
    const std::unique_ptr<heif_encoder, EncoderRelease> encoder(got);
    heif_encoder_set_lossy_quality(encoder.get(), picture.quality);
    if (picture.av1) {
        heif_encoder_set_parameter_integer(encoder.get(), "speed", 8);  // the default takes seconds
    }
    const auto image = MakeImage(picture);
    const std::unique_ptr<heif_encoding_options, OptionsFree> options(heif_encoding_options_alloc());
    if (!image || !options) {
        return {};
    }
    // The cast works because heif_orientation uses Exif's numbers, 1 to 8. The samples themselves
    // are not turned.
    options->image_orientation = static_cast<heif_orientation>(picture.orientation);
    // A size the coder cannot take as it is gets a crop ('clap') on the larger coded picture, not a grid
    // of one tile around it: the picture is then a single item, whose coded size the tests can find.
    options->macOS_compatibility_workaround = 0;
    // The null argument says that no handle to the new image is wanted, so there is none to
    // release.
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr).code !=
        heif_error_Ok) {
        return {};
    }
    std::string bytes;
    heif_writer writer{.writer_api_version = 1, .write = Append};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) {
        return {};
    }
    return bytes;
}

}  // namespace drivane::pictures
