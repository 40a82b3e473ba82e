/*
 * Draws the program icon and the about glyph with QPainter at whatever pixel size is asked for.
 * The icon's engine keeps no pixmap, so each request to paint or fetch one runs ProgramPicture
 * again. Both drawing functions start from a transparent pixmap and scale the painter, so their
 * coordinates are units of a fixed grid, not pixels.
 */
#include "ui/Pictures.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace drivane::pictures {

namespace {

// Only what availableSizes reports; paint and pixmap draw other sizes too.
constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon drawn at the size asked for, when asked: an icon holding a pixmap of each size would
// keep them all (about 350 KiB) for as long as the program runs, although a window manager takes the window
// icon once, when it is set.
class ProgramIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // The largest square that fits, centred: a 40 by 20 rectangle gets a picture of 20, moved
        // 10 to the right.
        const int size = std::min(rect.width(), rect.height());
        painter->drawPixmap(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2,
                            ProgramPicture(size));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        // At least 1, because QPainter cannot draw on the null pixmap that a size of 0 gives.
        return ProgramPicture(std::max(1, std::min(size.width(), size.height())));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kProgramIconSizes) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }
    QString key() const override { return QStringLiteral("DrivaneProgramIcon"); }
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    bool isNull() override { return false; }
};

}  // namespace

QPixmap ProgramPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The grid is 32 by 32: at size 64 the 1.5 pen comes out 3 pixels wide.
    painter.scale(size / 32.0, size / 32.0);

    const QRectF frame(1.5, 4.5, 29, 23);
    painter.setPen(QPen(QColor(40, 44, 52), 1.5));
    QLinearGradient sky(0, 4, 0, 28);
    sky.setColorAt(0, QColor(66, 140, 230));
    sky.setColorAt(1, QColor(170, 215, 250));
    painter.setBrush(sky);
    painter.drawRoundedRect(frame, 2, 2);

    // Inset by half the pen's width, so the hills, which run past the frame, stay off the border.
    // Set before the border is drawn, this clip would cut the border away.
    painter.setClipRect(frame.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 205, 40));
    painter.drawEllipse(QPointF(22, 11), 4, 4);
    QPainterPath hills;
    hills.moveTo(0, 28);
    hills.cubicTo(6, 16, 12, 17, 17, 22);
    hills.cubicTo(21, 18, 27, 17, 32, 21);
    hills.lineTo(32, 28);
    hills.closeSubpath();
    painter.setBrush(QColor(60, 160, 75));
    painter.drawPath(hills);
    return pixmap;
}

QIcon ProgramIcon() {
    // The QIcon owns the engine and deletes it.
    return QIcon(new ProgramIconEngine);
}

QPixmap AboutGlyph(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(QColor(20, 70, 150), 1));
    painter.setBrush(QColor(50, 120, 210));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Dot and stem share their left edge and width, with one unit between them (5.8 to 6.8).
    painter.drawEllipse(QRectF(7, 3.6, 2.2, 2.2));
    painter.drawRoundedRect(QRectF(7, 6.8, 2.2, 6), 0.8, 0.8);
    return pixmap;
}

}  // namespace drivane::pictures
