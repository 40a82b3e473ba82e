#pragma once

#include <QLocale>
#include <QString>
#include <string>
#include <string_view>

#include "settings/DateTime.h"

namespace drivane {

// The parts of the regional settings that a system gives: formats in Qt's letters (d M y h H m s AP).
struct RegionalSettings {
    QString shortDateFormat;
    QString longTimeFormat;
    QChar dateSeparator;
    QChar timeSeparator;
    QString amText;
    QString pmText;
};

// The user's regional date and time settings, taken from a locale: the short date format, the long time
// format (without a time-zone part), the date and time separators and the AM/PM markers. Formats use Qt's
// letters (d M y h H m s AP; Ap writes the marker as the settings spell it).
class RegionalFormats {
public:
    explicit RegionalFormats(const QLocale& locale);
    // Settings a system gives as they stand; day and month names come from `names`.
    RegionalFormats(const QLocale& names, const RegionalSettings& settings);
    // The user's settings, read afresh on each call: from the system locale (LC_TIME and friends) through
    // Qt on Linux (RegionalFormatsQt.cpp), from the Windows user locale on Windows
    // (RegionalFormatsWin32.cpp).
    static RegionalFormats System();

    const QString& ShortDateFormat() const { return shortDateFormat_; }
    const QString& LongTimeFormat() const { return longTimeFormat_; }
    QChar DateSeparator() const { return dateSeparator_; }
    QChar TimeSeparator() const { return timeSeparator_; }
    const QString& AmText() const { return amText_; }
    const QString& PmText() const { return pmText_; }

    // The short date, then one space and the long time; the space and time are left out when hours,
    // minutes and seconds are all zero. UTF-8.
    std::string FormatDateTime(TDateTime value) const;
    // Reads what FormatDateTime writes, a date alone, or a time alone (on day 0); false when the text
    // cannot be converted. Reads back FormatDateTime's text as the same value to the second.
    bool TryParseDateTime(std::string_view text, TDateTime& value) const;
    // The time label: "dd/mm/yy - hh:nn AM" with this locale's date and time separators in place of / and
    // :, the hour on the 12-hour clock (0 shows as 12) and the literal markers AM and PM.
    QString FormatTimeLabel(TDateTime value) const;

private:
    QLocale locale_;
    QString shortDateFormat_;
    QString longTimeFormat_;
    QChar dateSeparator_;
    QChar timeSeparator_;
    QString amText_;
    QString pmText_;
};

}  // namespace drivane
