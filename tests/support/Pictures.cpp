#include "support/Pictures.h"

#include <gif_lib.h>

#include <QImage>
#include <filesystem>

namespace drivane::test {

namespace {

// Qt reads GIF but cannot write it; giflib can.
bool WriteGif(const std::string& path, int width, int height, QColor colour) {
    GifColorType colours[2] = {
        {static_cast<GifByteType>(colour.red()), static_cast<GifByteType>(colour.green()),
         static_cast<GifByteType>(colour.blue())},
        {0, 0, 0}};
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) {
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(2, colours);
    bool ok = EGifPutScreenDesc(gif, width, height, 1, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::string row(static_cast<std::size_t>(width), '\0');
    for (int y = 0; ok && y < height; ++y) {
        ok = EGifPutLine(gif, reinterpret_cast<GifPixelType*>(row.data()), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace

bool WritePicture(const std::string& path, int width, int height, QColor colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (ext == ".gif") {
        return WriteGif(path, width, height, colour);
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QString::fromStdString(path), ext == ".bmp" ? "BMP" : "JPG");
}

}  // namespace drivane::test
