#include "wallpaper/convert/PictureConverter.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/PictureKinds.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"

namespace drivane {

namespace {

using convert::InputFile;
using convert::OutputFile;
using convert::PictureFault;

// The bytes every file of the type has at `offset`. A file too short to show them all is incomplete if
// what it has matches, and of another type if not.
void CheckSignature(InputFile& input, std::string_view signature, const char* kind, uint64_t offset = 0) {
    char start[4] = {};
    const uint64_t available = input.size() > offset ? input.size() - offset : 0;
    const std::size_t length = static_cast<std::size_t>(std::min<uint64_t>(available, signature.size()));
    input.ReadAt(offset, start, length);
    if (std::string_view(start, length) != signature.substr(0, length)) {
        convert::ThrowWrongType(kind);
    }
    if (length < signature.size()) {
        convert::ThrowIncomplete();
    }
}

void CheckNotEmpty(const InputFile& input) {
    if (input.size() == 0) {
        throw PictureFault(PictureFault::Side::Source, "the file is empty");
    }
}

// Writing the target would destroy the picture when both paths name one file.
bool SameFile(const InputFile& input, const std::string& target) {
    const std::optional<fileio::FileStatus> source = fileio::StatusOf(input.descriptor());
    const std::optional<fileio::FileStatus> output = fileio::StatusOfPath(target);
    return source && output && source->identity == output->identity;
}

void Convert(InputFile& input, PictureType type, const OutputFile& target) {
    switch (type) {
        case PictureType::Jpeg:
            CheckSignature(input, "\xFF\xD8", "JPEG");
            convert::ConvertJpeg(input, target);
            break;
        case PictureType::Gif:
            CheckSignature(input, "GIF", "GIF");
            convert::ConvertGif(input, target);
            break;
        case PictureType::Bmp:
            CheckSignature(input, "BM", "BMP");
            convert::ConvertBmp(input, target);
            break;
        case PictureType::Png:
        case PictureType::Webp:
            convert::ThrowUnsupported("these pictures");  // their decoders are being added
        case PictureType::Heif:
            // HEIC, HEIF and AVIF files open with an 'ftyp' box: its size, then its type.
            CheckSignature(input, "ftyp", "HEIF", 4);
            convert::ConvertHeif(input, target);
            break;
    }
}

// Runs `convert`, turning its faults into the user's message naming `source`; `cleanUp` runs first.
template <typename Body, typename CleanUp>
void Reporting(const std::string& source, Body convert, CleanUp cleanUp) {
    try {
        convert();
    } catch (const PictureFault& fault) {
        cleanUp();
        if (fault.side() == PictureFault::Side::Source) {
            throw EPictureError("Cannot read picture " + source + ": " + fault.reason());
        }
        throw EPictureError("Cannot convert picture " + source + ": " + fault.reason());
    } catch (const std::bad_alloc&) {
        cleanUp();
        throw EPictureError("Cannot convert picture " + source + ": not enough memory");
    }
}

}  // namespace

std::optional<PictureType> PictureTypeOfPath(const std::string& path) {
    switch (PictureKindOfPath(path)) {
        case PictureKind::Bmp:
            return PictureType::Bmp;
        case PictureKind::Jpg:
            return PictureType::Jpeg;
        case PictureKind::Gif:
            return PictureType::Gif;
        case PictureKind::Png:
            return PictureType::Png;
        case PictureKind::Webp:
            return PictureType::Webp;
        case PictureKind::Heic:
            return PictureType::Heif;
        case PictureKind::None:
            break;
    }
    return std::nullopt;
}

void ConvertPicture(const std::string& source, PictureType type, const std::string& target) {
    Reporting(
        source,
        [&] {
            InputFile input(source);
            CheckNotEmpty(input);
            if (SameFile(input, target)) {
                // Not a PictureFault: the target must not be removed either.
                throw EPictureError("Cannot convert picture " + source +
                                    ": the target is the picture itself");
            }
            FileDescriptor output(fileio::CreateForWriting(target));
            if (!output) {
                convert::ThrowWriteFailed(target, errno);
            }
            Convert(input, type, OutputFile{output.get(), target, nullptr});
            if (!output.Close()) {
                convert::ThrowWriteFailed(target, errno);
            }
        },
        [&] { fileio::RemoveFile(target); });  // whatever was written, or a stale file from an earlier run
}

void ConvertPictureInto(const std::string& source, PictureType type, int target,
                        const std::string& targetName, convert::RowSink* rows) {
    Reporting(
        source,
        [&] {
            InputFile input(source);
            CheckNotEmpty(input);
            Convert(input, type, OutputFile{target, targetName, rows});
        },
        [] {});
}

void DecodePicture(const std::string& source, PictureType type, convert::RowSink& rows) {
    Reporting(
        source,
        [&] {
            InputFile input(source);
            CheckNotEmpty(input);
            Convert(input, type, OutputFile{-1, source, &rows});
        },
        [] {});
}

}  // namespace drivane
