#include "wallpaper/PictureFilter.h"

#include <array>

namespace drivane {

namespace {

struct TypeEntry {
    bool EnabledPictureTypes::*enabled;
    const char* description;
    const char* patterns;  // every extension PictureKinds.h gives the type
};

// In the order of the entries; the first three are the types Drivane began with, in their old order.
constexpr std::array<TypeEntry, 6> kTypes = {{
    {&EnabledPictureTypes::gif, "GIF Image", "*.gif"},
    {&EnabledPictureTypes::jpg, "JPEG Image", "*.jpg;*.jpeg;*.jpe;*.jfif"},
    {&EnabledPictureTypes::bmp, "Bitmaps", "*.bmp"},
    {&EnabledPictureTypes::png, "PNG Image", "*.png"},
    {&EnabledPictureTypes::webp, "WebP Image", "*.webp"},
    {&EnabledPictureTypes::heic, "HEIC and AVIF Image", "*.heic;*.heif;*.avif"},
}};

QString Entry(const QString& description, const QString& patterns) {
    return description + QStringLiteral(" (") + patterns + QStringLiteral(")|") + patterns;
}

}  // namespace

PictureFilter ChoosePictureFilter(const EnabledPictureTypes& enabled) {
    QStringList all;
    QStringList selected;
    QStringList singles;
    int single = 0;  // the entry of the one enabled type, counted among the singles from 1
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        const QString patterns = QString::fromLatin1(kTypes[i].patterns);
        all << patterns;
        singles << Entry(QString::fromLatin1(kTypes[i].description), patterns);
        if (enabled.*kTypes[i].enabled) {
            selected << patterns;
            single = static_cast<int>(i) + 1;
        }
    }
    const QString allEntry = Entry(QStringLiteral("All"), all.join(QChar(';')));
    if (selected.isEmpty() || selected.size() == all.size()) {
        return {allEntry + QChar('|') + singles.join(QChar('|')), 1};
    }
    if (selected.size() == 1) {
        return {allEntry + QChar('|') + singles.join(QChar('|')), 1 + single};
    }
    return {allEntry + QChar('|') + Entry(QStringLiteral("Selected"), selected.join(QChar(';'))) +
                QChar('|') + singles.join(QChar('|')),
            2};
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
