#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "wallpaper/convert/AlphaCompose.h"
#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// libpng reports errors through png_error, which must not return; ours longjmps back into one of the
// Guarded* functions below, as libpng's own default does. Those hold no objects with destructors, which is
// what makes the longjmp well-defined in C++; everything with a destructor lives outside them.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    InputFile* input = nullptr;
    bool cutShort = false;   // the file ended while libpng still wanted bytes
    bool overLimit = false;  // libpng warned that the header's size is beyond our limits
    char message[128] = {};  // libpng's error message

    ~PngJob() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
};

// Ancillary chunks whose data libpng would allocate (text, profiles, palettes) are skipped unread, but the
// largest one it may still take is bounded: a header can claim a gigabyte for any chunk.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// An interlaced picture is whole only after its last pass, so it is decoded into memory first; this bounds
// what that may take (about 130 megapixels of RGB, 100 of RGBA).
constexpr uint64_t kMaxInterlacedMegabytes = 512;

void ErrorExit(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::strncpy(job->message, message != nullptr ? message : "", sizeof job->message - 1);
    png_longjmp(png, 1);
}

// Harmless oddities (an empty ancillary chunk, extra data after the picture) do not stop the picture, and
// nobody is there to read about them. A header beyond the size limits is told in a warning, before the
// error that ends the reading ("Invalid IHDR data").
void NoteWarning(png_structp png, png_const_charp message) {
    if (message != nullptr && std::strstr(message, "exceeds user limit") != nullptr) {
        static_cast<PngJob*>(png_get_error_ptr(png))->overLimit = true;
    }
}

void ReadFromInput(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->input->Read(data, length) != length) {
        job->cutShort = true;
        png_error(png, "the file ends early");
    }
}

bool GuardedReadHeader(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png)) != 0) {
        return false;
    }
    png_set_read_fn(job.png, &job, ReadFromInput);
    // libpng would only warn about a bad checksum in an ancillary chunk and go on; such a file is damaged.
    png_set_crc_action(job.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_user_limits(job.png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(job.png, kMaxChunkBytes);
    // Every chunk but the picture's own (IHDR, PLTE, tRNS, IDAT, IEND) is skipped: the wallpaper ignores
    // gamma, colour profiles and text, so their data is never decompressed nor kept. An animation's frames
    // after the first are unknown chunks to libpng and go the same way.
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(job.png, job.info);
    return true;
}

bool GuardedSetUp(PngJob& job, int& passes) {
    if (setjmp(png_jmpbuf(job.png)) != 0) {
        return false;
    }
    png_structp png = job.png;
    // Everything becomes 8-bit BGR, with alpha where the file has any (an alpha channel or tRNS).
    png_set_expand(png);
    // The 16-bit samples keep their high byte: libpng's cheaper reduction, and the one that gives the
    // pixels other viewers show (png_set_scale_16 rounds, and differs from them by one here and there).
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // No gamma correction: the picture is shown as stored, as browsers and viewers show most PNGs.
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, job.info);
    return true;
}

// One row at a time straight into the bitmap (or through `line` when alpha has to be composed first).
bool GuardedReadRows(PngJob& job, BmpOutput& out, uint32_t height, uint8_t* line) {
    if (setjmp(png_jmpbuf(job.png)) != 0) {
        return false;
    }
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = out.Row(y);
        png_read_row(job.png, line != nullptr ? line : row, nullptr);
        if (line != nullptr) {
            ComposeOverBlack(line, row, out.rowBytes() / 3);
        }
    }
    return true;
}

// Every pass of an interlaced picture into `picture`, a buffer of the whole picture.
bool GuardedReadInterlaced(PngJob& job, uint8_t* picture, std::size_t stride, uint32_t height, int passes) {
    if (setjmp(png_jmpbuf(job.png)) != 0) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(job.png, picture + y * stride, nullptr);
        }
    }
    return true;
}

[[noreturn]] void ThrowFor(const PngJob& job) {
    if (job.input->error() != 0) {
        ThrowReadFailed(job.input->error());
    }
    if (job.cutShort) {
        ThrowIncomplete();
    }
    if (job.overLimit) {
        ThrowTooLarge();
    }
    const std::string message = job.message;
    if (message == "Insufficient memory" || message == "Out of memory") {
        throw std::bad_alloc();
    }
    ThrowDamaged();
}

}  // namespace

void ConvertPng(InputFile& input, const OutputFile& target) {
    input.Seek(0);
    auto job = std::make_unique<PngJob>();
    job->input = &input;
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), ErrorExit, NoteWarning);
    if (job->png == nullptr) {
        throw std::bad_alloc();
    }
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr) {
        throw std::bad_alloc();
    }
    if (!GuardedReadHeader(*job)) {
        ThrowFor(*job);
    }
    // Refuse oversized pictures before libpng allocates its rows.
    const BmpLayout layout =
        BmpLayout::Rgb24(png_get_image_width(job->png, job->info), png_get_image_height(job->png, job->info));
    CheckBmpLayout(layout);
    int passes = 1;
    if (!GuardedSetUp(*job, passes)) {
        ThrowFor(*job);
    }
    const int channels = png_get_channels(job->png, job->info);
    const std::size_t stride = png_get_rowbytes(job->png, job->info);
    if ((channels != 3 && channels != 4) || stride != std::size_t{layout.width} * channels) {
        ThrowDamaged();  // not what the transformations promise; never seen, but not worth a crash
    }

    if (passes > 1) {
        const uint64_t bytes = uint64_t{stride} * layout.height;
        if (bytes > kMaxInterlacedMegabytes * 1024 * 1024) {
            throw PictureFault(PictureFault::Side::Source, "the interlaced picture needs more than " +
                                                               std::to_string(kMaxInterlacedMegabytes) +
                                                               " MB of memory to decode");
        }
        // Zeroed: libpng fills each pass's pixels into the rows the earlier passes left.
        std::unique_ptr<uint8_t[]> picture(new uint8_t[static_cast<std::size_t>(bytes)]());
        BmpOutput out(target, layout);
        if (!GuardedReadInterlaced(*job, picture.get(), stride, layout.height, passes)) {
            ThrowFor(*job);
        }
        for (uint32_t y = 0; y < layout.height; ++y) {
            const uint8_t* row = picture.get() + y * stride;
            if (channels == 4) {
                ComposeOverBlack(row, out.Row(y), layout.width);
            } else {
                std::memcpy(out.Row(y), row, stride);
            }
        }
        out.Finish();
        return;
    }

    std::unique_ptr<uint8_t[]> line;
    if (channels == 4) {
        line.reset(new uint8_t[stride]);
    }
    BmpOutput out(target, layout);
    if (!GuardedReadRows(*job, out, layout.height, line.get())) {
        ThrowFor(*job);
    }
    // No png_read_end: every row is out, and what follows the picture data (text, the end marker) cannot
    // change it. libpng has checked the compressed data's own checksum with the last row.
    out.Finish();
}

}  // namespace drivane::convert
