/*
 * Compares screenshots with drawn predictions by coarse mean colour instead of exact pixels, so
 * small rendering differences still count as a match. One function paints a picture onto a blank
 * screen-sized image in a given layout, and another scores a real screen against that image. The
 * quadrant pictures serve as input whose position and scale show up in the cell means.
 */
#include "ScreenLayout.h"

#include <QPainter>
#include <array>
#include <cstdlib>

namespace drivane::test {

// A null or differently sized screen scores 0 without being sampled. Both images need at least 16
// x 12 pixels, so that no cell is empty when the mean divides by its pixel count.
double LayoutScore(const QImage& screen, const QImage& expected) {
    if (screen.isNull() || screen.size() != expected.size()) {
        return 0;
    }
    constexpr int kColumns = 16;
    constexpr int kRows = 12;
    const auto mean = [](const QImage& image, int column, int row) {
        // Multiplying before dividing spreads the remainder and makes neighbouring cells share an
        // edge. At width 100, column 0 covers 0 to 5, column 1 covers 6 to 11 and column 15 covers
        // 93 to 99.
        const int x0 = image.width() * column / kColumns;
        const int x1 = image.width() * (column + 1) / kColumns;
        const int y0 = image.height() * row / kRows;
        const int y1 = image.height() * (row + 1) / kRows;
        long sum[3] = {0, 0, 0};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const QRgb pixel = image.pixel(x, y);
                sum[0] += qRed(pixel);
                sum[1] += qGreen(pixel);
                sum[2] += qBlue(pixel);
            }
        }
        const long count = static_cast<long>(x1 - x0) * (y1 - y0);
        return std::array<long, 3>{sum[0] / count, sum[1] / count, sum[2] / count};
    };
    int matching = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const auto a = mean(screen, column, row);
            const auto b = mean(expected, column, row);
            bool same = true;
            for (int c = 0; c < 3; ++c) {
                // All three channels must pass: 200 against 152 still matches, 200 against 151
                // does not.
                same = same && std::abs(a[c] - b[c]) <= 48;
            }
            matching += same ? 1 : 0;
        }
    }
    // With 192 cells, one wrong cell gives 191/192, about 0.995.
    return static_cast<double>(matching) / (kColumns * kRows);
}

QImage Expected(const QImage& picture, QSize size, Layout layout, QRgb surround) {
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(surround);
    QPainter painter(&expected);
    switch (layout) {
        case Layout::TileFromTopLeft:
        case Layout::TileFromCentre: {
            // Tiles start at the origin, or so that one copy sits in the middle of the screen.
            QPoint start(0, 0);
            if (layout == Layout::TileFromCentre) {
                // Steps back from the centred copy to one left of and above the screen. For width
                // 1024 and a picture of 200, 412 % 200 - 200 is -188, so copies land at -188, 12,
                // 212 and 412, the last one centred.
                start = QPoint((size.width() - picture.width()) / 2 % picture.width() - picture.width(),
                               (size.height() - picture.height()) / 2 % picture.height() - picture.height());
            }
            for (int y = start.y(); y < size.height(); y += picture.height()) {
                for (int x = start.x(); x < size.width(); x += picture.width()) {
                    painter.drawImage(x, y, picture);
                }
            }
            break;
        }
        case Layout::Stretch:
            painter.drawImage(expected.rect(), picture);
            break;
        case Layout::Centre:
            painter.drawImage((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2,
                              picture);
            break;
        case Layout::Fill:
        case Layout::Fit: {
            // Scaled in its own proportions to cover the screen or to fit in it, centred either way.
            const QSize scaled = picture.size().scaled(
                size, layout == Layout::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
            // For a 300 x 150 picture on 1024 x 768, Fill scales to 1536 x 768 at x = -256, and
            // Fit scales to 1024 x 512 at y = 128.
            painter.drawImage(
                QRect(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
                      scaled),
                picture);
            break;
        }
    }
    return expected;
}

QImage Quadrants(QRgb a, QRgb b, QRgb c, QRgb d) {
    // A QImage made from a size starts with undefined pixels, so the four rectangles must cover it
    // completely.
    QImage picture(200, 150, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 100, 75, QColor(a));
    painter.fillRect(100, 0, 100, 75, QColor(b));
    painter.fillRect(0, 75, 100, 75, QColor(c));
    painter.fillRect(100, 75, 100, 75, QColor(d));
    return picture;
}

QImage BandedQuadrants(QRgb left, QRgb right, QRgb a, QRgb b, QRgb c, QRgb d) {
    QImage picture(300, 150, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 50, 150, QColor(left));
    painter.fillRect(250, 0, 50, 150, QColor(right));
    painter.drawImage(50, 0, Quadrants(a, b, c, d));
    return picture;
}

}  // namespace drivane::test
