#include "settings/RegionalFormatsWin32.h"

#include <windows.h>

#include <QLocale>
#include <algorithm>
#include <string>

namespace drivane {

namespace {

// One locale value; empty when the locale does not have it. A null name is the user's own locale
// (LOCALE_NAME_USER_DEFAULT), with the changes the user made in the regional settings.
QString LocaleValue(const wchar_t* localeName, LCTYPE type) {
    const int length = GetLocaleInfoEx(localeName, type, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring value(static_cast<std::size_t>(length), L'\0');
    if (GetLocaleInfoEx(localeName, type, value.data(), length) <= 0) {
        return {};
    }
    value.resize(static_cast<std::size_t>(length - 1));  // the count includes the terminating zero
    return QString::fromStdWString(value);
}

QChar FirstOr(const QString& text, QChar fallback) {
    return text.isEmpty() ? fallback : text.front();
}

RegionalFormats FromLocale(const wchar_t* localeName, const QLocale& names) {
    RegionalSettings settings;
    settings.shortDateFormat = QtFormatFromWindowsPicture(LocaleValue(localeName, LOCALE_SSHORTDATE));
    settings.longTimeFormat = QtFormatFromWindowsPicture(LocaleValue(localeName, LOCALE_STIMEFORMAT));
    // The separators the pictures use; a separator of more than one character (rare) gives its first.
    settings.dateSeparator = FirstOr(LocaleValue(localeName, LOCALE_SDATE), u'/');
    settings.timeSeparator = FirstOr(LocaleValue(localeName, LOCALE_STIME), u':');
    settings.amText = LocaleValue(localeName, LOCALE_S1159);
    settings.pmText = LocaleValue(localeName, LOCALE_S2359);
    return RegionalFormats(names, settings);
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

QString QtFormatFromWindowsPicture(const QString& picture) {
    QString format;
    const qsizetype size = picture.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = picture.at(i);
        if (c == u'\'') {
            // Quoted text is literal in both, with the same quotes: copy it through the closing quote.
            qsizetype j = i + 1;
            while (j < size && picture.at(j) != u'\'') {
                ++j;
            }
            format += picture.mid(i, std::min(j + 1, size) - i);
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < size && picture.at(i + run) == c) {
            ++run;
        }
        switch (c.unicode()) {
            case 'd':
            case 'M':
                format += QString(std::min<qsizetype>(run, 4), c);
                break;
            case 'h':
            case 'H':
            case 'm':
            case 's':
                format += QString(std::min<qsizetype>(run, 2), c);
                break;
            case 'y':
                // y is the year in the century without a leading zero, which Qt does not have: two digits.
                format += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
                break;
            case 't':
                // t is the designator's first letter, tt all of it, as the settings spell it; Qt has only
                // the whole designator.
                format += QStringLiteral("Ap");
                break;
            case 'g':
                // The era ("A.D."): Qt has none, and no calendar Drivane writes needs it.
                break;
            default:
                if (IsAsciiLetter(c)) {
                    // A letter that Windows shows as it stands but Qt might read as a field.
                    format += u'\'' + QString(run, c) + u'\'';
                } else {
                    format += QString(run, c);
                }
                break;
        }
        i += run;
    }
    return format.trimmed();
}

RegionalFormats RegionalFormatsOfWindowsLocale(const std::wstring& localeName) {
    return FromLocale(localeName.c_str(), QLocale(QString::fromStdWString(localeName)));
}

// Windows: the user's locale with the user's own changes, as the regional settings show them; day and
// month names from Qt's view of the same locale.
RegionalFormats RegionalFormats::System() {
    return FromLocale(LOCALE_NAME_USER_DEFAULT, QLocale::system());
}

}  // namespace drivane
