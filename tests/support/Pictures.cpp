#include "support/Pictures.h"

#include <gif_lib.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <vector>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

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

// With libjpeg itself rather than Qt's JPEG writer, which the Windows build leaves out (see CMakeLists.txt).
bool WriteJpeg(const std::string& path, int width, int height, QColor colour) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);  // a fault here exits the test program, which fails it loudly
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row;
    for (int x = 0; x < width; ++x) {
        row.insert(row.end(), {static_cast<JSAMPLE>(colour.red()), static_cast<JSAMPLE>(colour.green()),
                               static_cast<JSAMPLE>(colour.blue())});
    }
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < height; ++y) {
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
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
    if (ext == ".bmp") {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(QString::fromStdString(path), "BMP");
    }
    return WriteJpeg(path, width, height, colour);
}

}  // namespace drivane::test
