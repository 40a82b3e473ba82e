#include "app/MessageBoxes.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace drivane {

namespace {

// QMessageBox lays its label out at most this wide (its own rule, about half of a 1280-pixel screen), so
// a word wider than that would push the box past it or be cut off.
constexpr int kLabelWidth = 500;

}  // namespace

QString FitMessageText(const QString& text, const QFontMetrics& metrics, int maxWidth, int maxLines) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) > maxWidth) {
                word = metrics.elidedText(word, Qt::ElideMiddle, maxWidth);
            }
        }
        line = words.join(QLatin1Char(' '));
    }
    QString fitted = lines.join(QLatin1Char('\n'));
    // Each line takes at least one row; a wrapped line takes about its width over the box's width more.
    int rows = 0;
    for (const QString& line : std::as_const(lines)) {
        rows += 1 + metrics.horizontalAdvance(line) / maxWidth;
    }
    if (rows > maxLines) {
        const qsizetype keep =
            std::max<qsizetype>(16, fitted.size() * std::max(1, maxLines) / std::max(rows, 1));
        fitted = fitted.left(keep / 2) + QStringLiteral(" … ") + fitted.right(keep / 2);
    }
    return fitted;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QWidget* owner) {
    // A minimised or hidden owner would place the box where the window was, possibly off the screen.
    QWidget* parent = owner != nullptr && owner->isVisible() && !owner->isMinimized() ? owner : nullptr;
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    auto box = std::make_unique<QMessageBox>(icon, caption, QString(), QMessageBox::Ok, parent);
    const QFontMetrics metrics(box->font());
    const int screenHeight = screen != nullptr ? screen->availableGeometry().height() : 480;
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 640;
    // Room for the caption, the button and the margins: about eight rows.
    const int maxLines = std::max(4, screenHeight / metrics.lineSpacing() - 8);
    const int maxWidth = std::min(kLabelWidth, screenWidth * 3 / 4);
    box->setText(FitMessageText(text, metrics, maxWidth, maxLines));
    box->setTextFormat(Qt::PlainText);
    return box;
}

}  // namespace drivane
