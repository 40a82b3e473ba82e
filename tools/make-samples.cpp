// Draws a few sample pictures of our own (JPEG, GIF and BMP) for the demo run of the README:
//   drivane-samples <folder>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <utility>
#include <vector>

#include "PictureEncoders.h"

namespace {

// The layers go on back to front: the sky gradient fills the whole image, which starts out
// uninitialised, then comes the sun, then the hills over both. Positions are fractions of width
// and height, so each size shows the same scene.
QImage Landscape(int width, int height, QColor sky, QColor ground, QColor sun) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, sky.darker(140));
    gradient.setColorAt(1, sky.lighter(150));
    painter.fillRect(image.rect(), gradient);
    // The gradient has the same centre and radius as the ellipse drawn with it, so the sun fades
    // to nothing just at the rim and shows no hard edge.
    QRadialGradient glow(width * 0.7, height * 0.3, height * 0.18);
    glow.setColorAt(0, sun);
    glow.setColorAt(1, Qt::transparent);
    painter.setBrush(glow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.7, height * 0.3), height * 0.18, height * 0.18);
    QPainterPath hills;
    // The outline runs from the bottom left corner over two curves and back along the bottom. At
    // 800x600 the curves meet at (480, 450).
    hills.moveTo(0, height);
    hills.cubicTo(width * 0.2, height * 0.45, width * 0.45, height * 0.6, width * 0.6, height * 0.75);
    hills.cubicTo(width * 0.75, height * 0.55, width * 0.9, height * 0.6, width, height * 0.7);
    hills.lineTo(width, height);
    hills.closeSubpath();
    painter.setBrush(ground);
    painter.drawPath(hills);
    return image;
}

// GIF: the picture reduced to a 256-colour palette first.
bool SaveGif(const QImage& picture, const QString& path) {
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    drivane::pictures::GifFrame frame{0, 0, indexed.width(), indexed.height()};
    for (int y = 0; y < indexed.height(); ++y) {
        // Rows are copied one at a time because QImage may pad a scan line, while the frame's
        // indexes must follow each other without gaps.
        const uchar* line = indexed.constScanLine(y);
        frame.indexes.insert(frame.indexes.end(), line, line + indexed.width());
    }
    drivane::pictures::GifPicture gif{indexed.width(), indexed.height()};
    // Entries keep their order, since the pixels refer to colours by position.
    for (int i = 0; i < indexed.colorCount() && i < 256; ++i) {
        const QRgb rgb = indexed.color(i);
        gif.globalMap.push_back({static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                                 static_cast<uint8_t>(qBlue(rgb))});
    }
    gif.frames.push_back(std::move(frame));
    // A failed encoding gives empty bytes, which WriteFileBytes reports as false, so one result
    // covers both steps.
    return drivane::pictures::WriteFileBytes(path.toStdString(), drivane::pictures::EncodeGif(gif));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = Landscape(1600, 1000, QColor(70, 130, 220), QColor(50, 140, 70), QColor(255, 220, 90))
                  .save(folder + "/dawn.jpg", "JPG", 90);
    // The save stands left of `ok`, so it runs even when an earlier picture failed.
    ok = Landscape(1280, 800, QColor(230, 120, 60), QColor(90, 60, 40), QColor(255, 250, 200))
             .save(folder + "/dusk.bmp", "BMP") &&
         ok;
    ok = SaveGif(Landscape(800, 600, QColor(40, 40, 110), QColor(20, 70, 60), QColor(240, 240, 255)),
                 folder + "/night.gif") &&
         ok;
    return ok ? 0 : 1;
}
