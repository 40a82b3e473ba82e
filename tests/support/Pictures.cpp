/*
 * Writes single-colour test pictures. WritePicture makes the parent folder, then chooses an
 * encoder by extension: BMP goes through QImage, while GIF and JPEG are encoded in memory by the
 * shared encoders and written out as bytes.
 */
#include "support/Pictures.h"

#include <QImage>
#include <filesystem>
#include <vector>

#include "PictureEncoders.h"
#include "platform/Paths.h"

namespace drivane::test {

namespace {

// Qt reads GIF but cannot write it.
bool WriteGif(const std::string& path, int width, int height, QColor colour) {
    const pictures::Rgb rgb{static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                            static_cast<uint8_t>(colour.blue())};
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The colour table holds the one colour, and the single frame covers the whole picture with
    // index 0, so each pixel takes that colour.
    const pictures::GifPicture picture{
        width,
        height,
        {rgb},
        {pictures::GifFrame{0, 0, width, height, false, {}, std::vector<uint8_t>(pixels, 0)}}};
    return pictures::WriteFileBytes(path, pictures::EncodeGif(picture));
}

// With the shared encoder rather than Qt's JPEG writer, which the Windows build leaves out (see
// CMakeLists.txt).
bool WriteJpeg(const std::string& path, int width, int height, QColor colour) {
    pictures::JpegPicture picture{width, height};
    picture.quality = 90;
    // Samples are interleaved red, green, blue, one byte each: a 4 by 2 picture reserves and fills
    // 4 * 2 * 3 = 24 bytes.
    picture.samples.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int i = 0; i < width * height; ++i) {
        picture.samples.insert(picture.samples.end(),
                               {static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                                static_cast<uint8_t>(colour.blue())});
    }
    return pictures::WriteFileBytes(path, pictures::EncodeJpeg(picture));
}

}  // namespace

bool WritePicture(const std::string& path, int width, int height, QColor colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (paths::HasExtension(path, ".gif")) {
        return WriteGif(path, width, height, colour);
    }
    if (paths::HasExtension(path, ".bmp")) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(QString::fromStdString(path), "BMP");
    }
    // An extension other than .gif and .bmp, or none, ends here, so "a.png" would hold JPEG data.
    return WriteJpeg(path, width, height, colour);
}

}  // namespace drivane::test
