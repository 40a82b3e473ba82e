// Renders Drivane's program picture: drivane-icon <out.png> [size] for the desktop entry, or
// drivane-icon <out.ico> for the Windows program file's icon (run by hand when the picture changes).
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <cstdio>
#include <vector>

#include "ui/Pictures.h"

namespace {

void AppendLittleEndian(QByteArray& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// An icon file of the picture drawn at each size the Windows shell asks for (so small sizes are drawn, not
// scaled down). Each image is stored as PNG, which Windows reads in icons since Vista and which keeps the
// file small.
bool SaveIcon(const QString& path) {
    const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    std::vector<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!drivane::pictures::ProgramPicture(size).save(&buffer, "PNG")) {
            return false;
        }
        images.push_back(png);
    }
    QByteArray file;
    AppendLittleEndian(file, 0, 2);  // reserved
    AppendLittleEndian(file, 1, 2);  // an icon, not a cursor
    AppendLittleEndian(file, static_cast<unsigned>(sizes.size()), 2);
    unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const unsigned side = sizes[i] == 256 ? 0 : static_cast<unsigned>(sizes[i]);  // 0 stands for 256
        AppendLittleEndian(file, side, 1);
        AppendLittleEndian(file, side, 1);
        AppendLittleEndian(file, 0, 1);   // no palette
        AppendLittleEndian(file, 0, 1);   // reserved
        AppendLittleEndian(file, 1, 2);   // planes
        AppendLittleEndian(file, 32, 2);  // bits per pixel
        AppendLittleEndian(file, static_cast<unsigned>(images[i].size()), 4);
        AppendLittleEndian(file, offset, 4);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const QByteArray& image : images) {
        file += image;
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [size] | <out.ico>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (out.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive)) {
        return SaveIcon(out) ? 0 : 1;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 256;
    return drivane::pictures::ProgramPicture(size).save(out, "PNG") ? 0 : 1;
}
