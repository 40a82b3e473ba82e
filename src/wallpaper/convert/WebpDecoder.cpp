#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/PageMemory.h"
#include "wallpaper/convert/AlphaCompose.h"
#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// What libwebp may need beyond the rows in flight: a lossless picture is decoded whole, four bytes a pixel,
// and an animation's canvas twice over (the frame being built and the one before it). 512 MB holds a
// 134-megapixel lossless picture, a 67-megapixel animation.
constexpr uint64_t kMaxDecoderMegabytes = 512;
constexpr uint64_t kMaxDecoderBytes = kMaxDecoderMegabytes * 1024 * 1024;

[[noreturn]] void ThrowNeedsMemory(const char* what) {
    throw PictureFault(PictureFault::Side::Source, std::string(what) + " needs more than " +
                                                       std::to_string(kMaxDecoderMegabytes) +
                                                       " MB of memory to decode");
}

[[noreturn]] void ThrowFor(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            throw std::bad_alloc();
        case VP8_STATUS_NOT_ENOUGH_DATA:
            ThrowIncomplete();
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            ThrowUnsupported("WebP pictures with this encoding");
        default:
            ThrowDamaged();
    }
}

// A WebP file is a RIFF container whose form type is WEBP; other RIFF files (sound, video) are not pictures.
void CheckSignature(InputFile& input) {
    char start[12] = {};
    const std::size_t length = static_cast<std::size_t>(std::min<uint64_t>(input.size(), sizeof start));
    input.ReadAt(0, start, length);
    const bool riff = std::memcmp(start, "RIFF", std::min<std::size_t>(length, 4)) == 0;
    const bool webp = length <= 8 || std::memcmp(start + 8, "WEBP", length - 8) == 0;
    if (!riff || !webp) {
        ThrowWrongType("WebP");
    }
    if (length < sizeof start) {
        ThrowIncomplete();
    }
}

// Reads the file's start until libwebp can tell the picture's size and kind; `head` keeps what was read.
WebPBitstreamFeatures ReadFeatures(InputFile& input, std::vector<uint8_t>& head) {
    input.Seek(0);
    WebPBitstreamFeatures features;
    for (;;) {
        const InputFile::Chunk chunk = input.Fill();
        if (chunk.length == 0) {
            if (input.error() != 0) {
                ThrowReadFailed(input.error());
            }
            ThrowIncomplete();
        }
        head.insert(head.end(), chunk.data, chunk.data + chunk.length);
        const VP8StatusCode status = WebPGetFeatures(head.data(), head.size(), &features);
        if (status == VP8_STATUS_OK) {
            return features;
        }
        if (status != VP8_STATUS_NOT_ENOUGH_DATA) {
            ThrowFor(status);
        }
    }
}

// Reads the rest of the RIFF container into `head` (the file may go on after it, or end before it).
void ReadWholeContainer(InputFile& input, std::vector<uint8_t>& head) {
    const uint64_t container = uint64_t{ReadLittle32(head.data() + 4)} + 8;
    const uint64_t size = std::min(container, input.size());
    if (size > kMaxDecoderBytes) {
        ThrowNeedsMemory("the lossless picture");
    }
    const std::size_t have = head.size();
    if (size > have) {
        head.resize(static_cast<std::size_t>(size));
        input.ReadAt(have, head.data() + have, head.size() - have);
    }
}

struct IDecoderDeleter {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

// A still picture, fed to libwebp's incremental decoder as the file is read. libwebp writes its rows into a
// buffer of the whole picture; each row goes on to the bitmap as soon as libwebp says it is complete, and
// the pages behind it are given back, so only the rows of the last few blocks are ever held.
//
// A lossless picture is handed over whole instead: fed in small reads, libwebp's lossless decoder does much
// of its work again at every read (a 24-megapixel picture took ten times as long in 64 KB reads as in one),
// and it keeps the whole picture in memory, four bytes a pixel, whichever way it is fed.
void ConvertStill(InputFile& input, std::vector<uint8_t>& head, const WebPBitstreamFeatures& features,
                  BmpOutput& out) {
    const auto width = static_cast<std::size_t>(features.width);
    const auto height = static_cast<uint32_t>(features.height);
    const bool alpha = features.has_alpha != 0;
    const std::size_t stride = width * (alpha ? 4 : 3);
    PageMemory rows(stride * height);

    WebPDecBuffer output;
    if (!WebPInitDecBuffer(&output)) {
        ThrowDamaged();  // a libwebp built for another interface; cannot happen with the one we link
    }
    output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    output.is_external_memory = 1;
    output.u.RGBA.rgba = rows.data();
    output.u.RGBA.stride = static_cast<int>(stride);
    output.u.RGBA.size = rows.size();
    std::unique_ptr<WebPIDecoder, IDecoderDeleter> decoder(WebPINewDecoder(&output));
    if (!decoder) {
        throw std::bad_alloc();
    }

    uint32_t passedOn = 0;
    const auto passOn = [&](uint32_t complete) {
        for (; passedOn < std::min(complete, height); ++passedOn) {
            const uint8_t* row = rows.data() + passedOn * stride;
            if (alpha) {
                ComposeOverBlack(row, out.Row(passedOn), width);
            } else {
                std::memcpy(out.Row(passedOn), row, stride);
            }
        }
        rows.ReleaseUpTo(passedOn * stride);
    };
    const auto completeRows = [&] {
        int lastY = 0;
        return WebPIDecGetRGB(decoder.get(), &lastY, nullptr, nullptr, nullptr) != nullptr && lastY > 0
                   ? static_cast<uint32_t>(lastY)
                   : passedOn;
    };

    const bool whole = features.format == 2;
    if (whole) {
        ReadWholeContainer(input, head);
    }
    // WebPIUpdate reads the data in place; WebPIAppend copies it, so the head can go.
    VP8StatusCode status = whole ? WebPIUpdate(decoder.get(), head.data(), head.size())
                                 : WebPIAppend(decoder.get(), head.data(), head.size());
    if (!whole) {
        std::vector<uint8_t>().swap(head);
    }
    while (status == VP8_STATUS_SUSPENDED) {
        if (whole) {
            ThrowIncomplete();
        }
        passOn(completeRows());
        const InputFile::Chunk chunk = input.Fill();
        if (chunk.length == 0) {
            if (input.error() != 0) {
                ThrowReadFailed(input.error());
            }
            ThrowIncomplete();
        }
        status = WebPIAppend(decoder.get(), chunk.data, chunk.length);
    }
    if (status != VP8_STATUS_OK) {
        ThrowFor(status);
    }
    passOn(height);
}

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// An animation's first frame, composed onto its canvas as a player shows it first. libwebp's animation
// decoder takes the whole file in memory and builds whole canvases, so nothing streams here.
void ConvertAnimation(InputFile& input, const WebPBitstreamFeatures& features, BmpOutput& out) {
    if (input.size() > kMaxDecoderBytes) {
        ThrowNeedsMemory("the animation");
    }
    std::vector<uint8_t> file(static_cast<std::size_t>(input.size()));
    input.ReadAt(0, file.data(), file.size());
    const WebPData data{file.data(), file.size()};

    // The demuxer tells a file cut short from a damaged one; the animation decoder only fails.
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&data, &state));
    if (!demux || state == WEBP_DEMUX_PARSE_ERROR) {
        ThrowDamaged();
    }
    if (state != WEBP_DEMUX_DONE) {
        ThrowIncomplete();
    }
    demux.reset();

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        ThrowDamaged();  // a libwebp built for another interface; cannot happen with the one we link
    }
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder) {
        ThrowDamaged();
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) {
        ThrowDamaged();
    }
    const auto width = static_cast<std::size_t>(features.width);
    for (uint32_t y = 0; y < static_cast<uint32_t>(features.height); ++y) {
        ComposeOverBlack(canvas + y * width * 4, out.Row(y), width);
    }
}

}  // namespace

void ConvertWebp(InputFile& input, const OutputFile& target) {
    CheckSignature(input);
    std::vector<uint8_t> head;
    const WebPBitstreamFeatures features = ReadFeatures(input, head);
    // The size is the canvas's (an extended file states it before any frame), and is refused before
    // libwebp allocates anything for it.
    const BmpLayout layout =
        BmpLayout::Rgb24(static_cast<uint32_t>(features.width), static_cast<uint32_t>(features.height));
    CheckBmpLayout(layout);
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (features.has_animation && pixels * 8 > kMaxDecoderBytes) {
        ThrowNeedsMemory("the animation");
    }
    if (!features.has_animation && features.format == 2 && pixels * 4 > kMaxDecoderBytes) {
        ThrowNeedsMemory("the lossless picture");
    }
    BmpOutput out(target, layout);
    if (features.has_animation) {
        ConvertAnimation(input, features, out);
    } else {
        ConvertStill(input, head, features, out);
    }
    out.Finish();
}

}  // namespace drivane::convert
