// The picture converter on BMP, JPEG, GIF, PNG, WebP and HEIF input, chosen by the file's signature. Oracles:
// a conversion that succeeds leaves a complete BMP whose header agrees with its size, the size read from the
// picture's header alone; one that fails leaves no file and its message names the picture.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "wallpaper/convert/PictureConverter.h"
#include "wallpaper/convert/PictureSizeReader.h"

namespace {

using drivane::fuzz::Check;

void CheckBitmap(const std::string& path, const drivane::SizeReading& header) {
    std::string bmp;
    Check(drivane::ReadWholeFile(path, bmp), "a converted picture left no file");
    Check(bmp.size() >= 54 && bmp[0] == 'B' && bmp[1] == 'M', "the file is no BMP");
    Check(drivane::ReadLittle32(bmp.data() + 2) == bmp.size(), "bfSize differs from the file's size");
    Check(drivane::ReadLittle32(bmp.data() + 14) == 40, "not a 40-byte info header");
    const auto width = static_cast<int32_t>(drivane::ReadLittle32(bmp.data() + 18));
    const auto height = static_cast<int32_t>(drivane::ReadLittle32(bmp.data() + 22));
    const uint32_t bits = drivane::ReadLittle32(bmp.data() + 26) >> 16;
    Check(width > 0 && height > 0, "not a bottom-up picture of positive size");
    // A header the size reader finds damaged where the decoder is lenient (libheif reads past a damaged
    // item property table) leaves the picture's shape unknown, which every monitor takes; a size it does
    // give must be the picture's.
    Check(!header.size || (header.size->width == static_cast<uint32_t>(width) &&
                           header.size->height == static_cast<uint32_t>(height)),
          "the picture's header tells another size");
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    Check(drivane::ReadLittle32(bmp.data() + 10) + stride * static_cast<uint64_t>(height) == bmp.size(),
          "rows do not fill the file");
    Check(drivane::ReadLittle32(bmp.data() + 34) == stride * static_cast<uint64_t>(height),
          "biSizeImage is wrong");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    drivane::fuzz::LimitWrittenFileSize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string folder = drivane::fuzz::ScratchFolder();
    static const std::string source = folder + "/picture";
    static const std::string target = folder + "/drivane.bmp";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(drivane::WriteFileAtomically(source, bytes), "the picture was not written");
    const drivane::PictureType type = drivane::fuzz::PictureTypeOf(bytes);
    const drivane::SizeReading header = drivane::ReadPictureSize(source, type);
    try {
        drivane::ConvertPicture(source, type, target);
    } catch (const drivane::EPictureError& error) {
        const std::string message = error.what();
        Check(message.starts_with("Cannot read picture " + source + ": ") ||
                  message.starts_with("Cannot convert picture " + source + ": "),
              "the message does not name the picture");
        Check(access(target.c_str(), F_OK) != 0, "a failed conversion left a file");
        return 0;
    }
    CheckBitmap(target, header);
    unlink(target.c_str());
    return 0;
}
