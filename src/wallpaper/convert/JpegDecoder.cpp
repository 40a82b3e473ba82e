#include "wallpaper/convert/Decoders.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "wallpaper/convert/BmpWriter.h"
#include "wallpaper/convert/ExifOrientation.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/OrientedOutput.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane::convert {

namespace {

// libjpeg reports errors by calling error_exit, which must not return. Throwing a C++ exception through
// libjpeg's C frames is not safe, so error_exit longjmps back into one of the small Guarded* functions
// below. Those functions hold no objects with destructors, which is what makes the longjmp well-defined in
// C++; everything with a destructor lives in JpegJob, outside them.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;  // libjpeg's message code of the fatal error or the warning we refused
};

struct SourceManager {
    jpeg_source_mgr pub;
    InputFile* input;
    bool reachedEnd;  // the file ended and a fake EOI marker was handed over
};

struct ProgressManager {
    jpeg_progress_mgr pub;
    ErrorManager* errors;
};

// libjpeg decodes a repeated progressive scan again with only a warning, so a small file can keep it busy
// for as long as it likes; libjpeg-turbo's own djpeg guards against this with its -maxscans option.
constexpr int kMaxScans = 1000;
// The most libjpeg may allocate (its own max_memory_to_use). A baseline picture needs a few rows of it; a
// progressive one (or any picture stored in several scans) keeps all its DCT coefficients, two bytes a
// sample: 3 bytes a pixel at the usual 4:2:0 sampling, 6 at 4:4:4. Past this limit libjpeg would need a
// backing store, which libjpeg-turbo does not have, so it fails with JERR_NO_BACKING_STORE before taking
// the memory. 512 MB holds a 170-megapixel 4:2:0 progressive picture.
constexpr long kMaxDecoderMemoryMegabytes = 512;
constexpr long kMaxDecoderMemory = kMaxDecoderMemoryMegabytes * 1024 * 1024;
// Our own code for the scan limit; libjpeg's codes are small positive numbers.
constexpr int kTooManyScans = -1;

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    errors->code = cinfo->err->msg_code;
    std::longjmp(errors->jump, 1);
}

// libjpeg goes on past damaged data and fills the rest with grey, only warning about it; such a picture
// is no wallpaper, so those warnings end the decoding like errors. The harmless ones (extra bytes between
// markers, odd progression order) are ignored, and nothing is printed.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF:       // "Premature end of JPEG file"
        case JWRN_HIT_MARKER:     // "Corrupt JPEG data: premature end of data segment"
        case JWRN_HUFF_BAD_CODE:  // "Corrupt JPEG data: bad Huffman code"
        case JWRN_MUST_RESYNC:    // "Corrupt JPEG data: found marker ... instead of RST"
            ErrorExit(cinfo);
        default:
            break;
    }
}

void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
    auto* progress = reinterpret_cast<ProgressManager*>(cinfo->progress);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        progress->errors->code = kTooManyScans;
        std::longjmp(progress->errors->jump, 1);
    }
}

void InitSource(j_decompress_ptr) {}

// At the end of the file this hands over an EOI marker, as libjpeg's own stdio source does. The Huffman
// decoder reads ahead of the data it needs, so the last row of a file that lacks only its EOI marker reaches
// the end too; it only matters when libjpeg then warns that data is missing (JWRN_HIT_MARKER), or when the
// scans are still being gathered (see ConvertJpeg).
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<SourceManager*>(cinfo->src);
    const InputFile::Chunk chunk = source->input->Fill();
    if (chunk.length == 0) {
        if (source->input->error() != 0) {
            ERREXIT(cinfo, JERR_FILE_READ);
        }
        source->reachedEnd = true;
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source->pub.next_input_byte = chunk.data;
    source->pub.bytes_in_buffer = chunk.length;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    auto* source = reinterpret_cast<SourceManager*>(cinfo->src);
    while (count > 0) {
        if (source->pub.bytes_in_buffer == 0) {
            FillInputBuffer(cinfo);
            if (source->reachedEnd) {
                return;  // the fake EOI marker is left to be read
            }
        }
        const std::size_t step = std::min(static_cast<std::size_t>(count), source->pub.bytes_in_buffer);
        source->pub.next_input_byte += step;
        source->pub.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

void TermSource(j_decompress_ptr) {}

// Everything one decoding needs, created before the first Guarded* call and destroyed after the last.
struct JpegJob {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    SourceManager source{};
    ProgressManager progress{};
    bool created = false;

    ~JpegJob() {
        if (created) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
};

bool GuardedReadHeader(JpegJob& job, InputFile& input) {
    job.cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = ErrorExit;
    job.errors.pub.emit_message = EmitMessage;
    job.errors.pub.output_message = OutputMessage;
    if (setjmp(job.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    job.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;

    job.source.input = &input;
    job.source.pub.init_source = InitSource;
    job.source.pub.fill_input_buffer = FillInputBuffer;
    job.source.pub.skip_input_data = SkipInputData;
    job.source.pub.resync_to_restart = jpeg_resync_to_restart;
    job.source.pub.term_source = TermSource;
    job.cinfo.src = &job.source.pub;

    job.progress.errors = &job.errors;
    job.progress.pub.progress_monitor = ProgressMonitor;
    job.cinfo.progress = &job.progress.pub;
    // APP1 holds the Exif block with the orientation; libjpeg keeps it while reading the header, so the
    // file is read once. 0xFFFF is the longest a segment can be.
    jpeg_save_markers(&job.cinfo, JPEG_APP0 + 1, 0xFFFF);

    if (jpeg_read_header(&job.cinfo, TRUE) != JPEG_HEADER_OK) {
        job.errors.code = JERR_NO_IMAGE;  // a tables-only datastream
        return false;
    }
    return true;
}

bool GuardedStart(JpegJob& job) {
    if (setjmp(job.errors.jump) != 0) {
        return false;
    }
    jpeg_start_decompress(&job.cinfo);
    return true;
}

// Exact x * y / 255 rounded, without a division.
inline uint8_t Scale255(unsigned x, unsigned y) {
    const unsigned t = x * y + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// libjpeg hands CMYK over as stored. Adobe's applications store the channels inverted (255 = no ink) and
// say so with their APP14 marker (saw_Adobe_marker); other writers store plain ink amounts.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, std::size_t width, bool inverted) {
    for (std::size_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0];
        unsigned m = cmyk[1];
        unsigned y = cmyk[2];
        unsigned k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = Scale255(y, k);
        bgr[1] = Scale255(m, k);
        bgr[2] = Scale255(c, k);
    }
}

// The orientation of the first Exif APP1 segment; a file may also hold XMP in another APP1.
Orientation OrientationOf(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && IsExifSegment(marker->data, marker->data_length)) {
            return ExifOrientation(marker->data, marker->data_length);
        }
    }
    return Orientation::Upright;
}

// Reads every scanline straight into its place in the output (libjpeg-turbo converts to BGR itself), or
// through `cmykRow` for CMYK pictures. out.Row may throw; that is fine here, no libjpeg frame is below us.
bool GuardedReadRows(JpegJob& job, OrientedOutput& out, uint8_t* cmykRow) {
    if (setjmp(job.errors.jump) != 0) {
        return false;
    }
    jpeg_decompress_struct& cinfo = job.cinfo;
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* row = out.Row(cinfo.output_scanline);
        JSAMPROW target = cmykRow != nullptr ? cmykRow : row;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
            ERREXIT(&cinfo, JERR_INPUT_EOF);  // only a suspending source returns 0 rows; ours never does
        }
        if (cmykRow != nullptr) {
            CmykToBgr(cmykRow, row, cinfo.output_width, inverted);
        }
    }
    return true;
}

[[noreturn]] void ThrowFor(const JpegJob& job, const InputFile& input) {
    if (job.errors.code == JERR_FILE_READ) {
        ThrowReadFailed(input.error());
    }
    if (job.source.reachedEnd) {
        ThrowIncomplete();  // whatever libjpeg made of the fake EOI marker
    }
    switch (job.errors.code) {
        case JERR_NO_SOI:
            ThrowWrongType("JPEG");
        case JERR_INPUT_EOF:
        case JWRN_JPEG_EOF:
            ThrowIncomplete();
        case JERR_BAD_PRECISION:
            if (job.cinfo.data_precision == 12) {
                ThrowUnsupported("JPEG pictures with 12-bit samples");
            }
            ThrowDamaged();
        case JERR_SOF_UNSUPPORTED:
        case JERR_ARITH_NOTIMPL:
            ThrowUnsupported("lossless and hierarchical JPEG pictures");
        case JERR_NO_BACKING_STORE:
        case JERR_OUT_OF_MEMORY:
            throw PictureFault(
                PictureFault::Side::Source,
                std::string(job.cinfo.progressive_mode ? "the progressive picture" : "the picture") +
                    " needs more than " + std::to_string(kMaxDecoderMemoryMegabytes) +
                    " MB of memory to decode");
        case JERR_IMAGE_TOO_BIG:
            ThrowTooLarge();
        default:
            ThrowDamaged();
    }
}

}  // namespace

void ConvertJpeg(InputFile& input, const OutputFile& target) {
    auto job = std::make_unique<JpegJob>();
    if (!GuardedReadHeader(*job, input)) {
        ThrowFor(*job, input);
    }
    jpeg_decompress_struct& cinfo = job->cinfo;
    const Orientation orientation = OrientationOf(cinfo);
    // Refuse oversized pictures before jpeg_start_decompress allocates anything for them.
    CheckBmpLayout(OrientedOutput::UprightLayout(cinfo.image_width, cinfo.image_height, orientation));

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg-turbo's extended colour spaces write BGR, the BMP order, directly (grey and YCbCr alike).
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    // A file with several scans (progressive ones) is read whole here; ending before its EOI marker
    // means scans are missing, and libjpeg would show the picture without them.
    if (!GuardedStart(*job) || job->source.reachedEnd) {
        ThrowFor(*job, input);
    }
    if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height) {
        ThrowDamaged();
    }
    std::unique_ptr<uint8_t[]> cmykRow;
    if (cmyk) {
        cmykRow.reset(new uint8_t[static_cast<std::size_t>(cinfo.output_width) * 4]);
    }
    OrientedOutput out(target, cinfo.output_width, cinfo.output_height, orientation);
    if (!GuardedReadRows(*job, out, cmykRow.get())) {
        ThrowFor(*job, input);
    }
    // No jpeg_finish_decompress: every row is out, and whatever follows the last scan (trailing bytes, or
    // the end of a file without its EOI marker) cannot change the picture.
    out.Finish();
}

}  // namespace drivane::convert
