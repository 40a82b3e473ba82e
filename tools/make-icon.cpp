// Renders Drivane's program picture for the desktop entry: drivane-icon <out.png> [size]
#include <QApplication>
#include <cstdio>

#include "ui/Pictures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png> [size]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int size = argc > 2 ? std::atoi(argv[2]) : 256;
    return drivane::pictures::ProgramPicture(size).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
