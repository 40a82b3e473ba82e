#include "wallpaper/PictureFilter.h"

namespace drivane {

namespace {

const QString kAll = QStringLiteral("All (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp|");
const QString kSingles =
    QStringLiteral("GIF Image (*.gif)|*.gif|JPEG Image (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");

QString WithSelected(const QString& patterns) {
    return kAll + QStringLiteral("Selected (%1)|%1|").arg(patterns) + kSingles;
}

}  // namespace

PictureFilter ChoosePictureFilter(bool bmp, bool gif, bool jpg) {
    const QString f0 = kAll + kSingles;
    if ((bmp && gif && jpg) || (!bmp && !gif && !jpg)) {
        return {f0, 1};
    }
    if (bmp && !gif && !jpg) {
        return {f0, 4};
    }
    if (!bmp && gif && !jpg) {
        return {f0, 2};
    }
    if (!bmp && !gif && jpg) {
        return {f0, 3};
    }
    if (bmp && gif) {
        return {WithSelected(QStringLiteral("*.gif;*.bmp")), 2};
    }
    if (bmp && jpg) {
        return {WithSelected(QStringLiteral("*.jpg;*.bmp")), 2};
    }
    return {WithSelected(QStringLiteral("*.gif;*.jpg")), 2};
}

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QChar('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = parts[i + 1];
        // Qt reads the patterns from the last parentheses of the entry; give it the real ones,
        // space-separated.
        const qsizetype open = description.lastIndexOf(QChar('('));
        if (open >= 0) {
            description.truncate(open);
        }
        filters << description.trimmed() + QStringLiteral(" (") +
                       patterns.split(QChar(';')).join(QChar(' ')) + QChar(')');
    }
    return filters;
}

}  // namespace drivane
