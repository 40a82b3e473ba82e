/*
 * Turns a picture file into a bitmap file, bytes for an open descriptor, or rows for a sink. The
 * three entry points share one path: open the source, refuse an empty file, check the signature,
 * then run the decoder for the given type, which gets its destination as an OutputFile. That path
 * runs inside one wrapper, where a PictureFault or a failed allocation becomes an EPictureError
 * naming the source. The type comes from the caller, who can derive it from the path's extension
 * beforehand.
 */
#include "wallpaper/convert/PictureConverter.h"

#include <cerrno>
#include <new>

#include "platform/FileDescriptor.h"
#include "platform/FileIo.h"
#include "platform/PictureKinds.h"
#include "wallpaper/convert/Decoders.h"
#include "wallpaper/convert/InputFile.h"
#include "wallpaper/convert/PictureFault.h"
#include "wallpaper/convert/PictureSignature.h"

namespace drivane {

namespace {

using convert::InputFile;
using convert::OutputFile;
using convert::PictureFault;

void CheckNotEmpty(const InputFile& input) {
    if (input.size() == 0) {
        throw PictureFault(PictureFault::Side::Source, "the file is empty");
    }
}

// Writing the target would destroy the picture when both paths name one file.
bool SameFile(const InputFile& input, const std::string& target) {
    // Compares file identities rather than path text, so two spellings of one file still match. A
    // target without a status, such as one not created yet, counts as a different file.
    const std::optional<fileio::FileStatus> source = fileio::StatusOf(input.descriptor());
    const std::optional<fileio::FileStatus> output = fileio::StatusOfPath(target);
    return source && output && source->identity == output->identity;
}

void Convert(InputFile& input, PictureType type, const OutputFile& target) {
    convert::CheckPictureSignature(input, type);
    switch (type) {
        case PictureType::Jpeg:
            convert::ConvertJpeg(input, target);
            break;
        case PictureType::Gif:
            convert::ConvertGif(input, target);
            break;
        case PictureType::Bmp:
            convert::ConvertBmp(input, target);
            break;
        case PictureType::Png:
            convert::ConvertPng(input, target);
            break;
        case PictureType::Webp:
            convert::ConvertWebp(input, target);
            break;
        case PictureType::Heif:
            convert::ConvertHeif(input, target);
            break;
    }
}

// Runs `convert`, turning its faults into the user's message naming `source`; `cleanUp` runs first.
template <typename Body, typename CleanUp>
void Reporting(const std::string& source, Body convert, CleanUp cleanUp) {
    // Exceptions other than these two pass through unchanged and without `cleanUp`; ConvertPicture
    // relies on this for its own EPictureError. The body's locals are already destroyed when a
    // handler runs. An empty a.jpg ends as "Cannot read picture a.jpg: the file is empty".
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
    // Reached only through None; the caller gets no type rather than an exception.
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
            // Opened only after the source has passed the checks above, so a target that is the
            // picture itself is never opened for writing.
            FileDescriptor output(fileio::CreateForWriting(target));
            if (!output) {
                convert::ThrowWriteFailed(target, errno);
            }
            Convert(input, type, OutputFile{output.get(), target, nullptr});
            // Closed explicitly because the system may report a failed write only at close; such a
            // failure must still remove the target.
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
            // No file stands behind this output: the descriptor is -1, the rows go to the sink,
            // and the source's name fills the target's place.
            Convert(input, type, OutputFile{-1, source, &rows});
        },
        [] {});
}

}  // namespace drivane
