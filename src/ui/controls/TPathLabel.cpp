/*
 * Keeps the whole path as the label's text and shortens it only while painting, so each repaint
 * fits it to the current width.
 */
#include "ui/controls/TPathLabel.h"

#include <QPainter>
#include <QStyle>

namespace drivane {

TPathLabel::TPathLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // Plain text: a file name may hold "<" or "&".
    setTextFormat(Qt::PlainText);
    SetPath(text);
}

void TPathLabel::SetPath(const QString& path) {
    setText(path);
    setToolTip(path);
}

QString TPathLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TPathLabel::sizeHint() const {
    // A fixed short text sets the width, so a long path cannot widen the layout; the height
    // remains QLabel's own.
    return {fontMetrics().horizontalAdvance(QStringLiteral("N/A.")), QLabel::sizeHint().height()};
}

QSize TPathLabel::minimumSizeHint() const {
    return sizeHint();
}

void TPathLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

}  // namespace drivane
