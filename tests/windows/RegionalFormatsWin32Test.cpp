/*
 * Checks how Windows date and time pictures become Qt formats, and how the regional formats built
 * from them write and read a moment. One test gives pictures straight to the converter, one
 * compares named locales with written-out expectations, and one takes whatever System() returns.
 * The last two also parse what they wrote, which holds the writer and the parser to each other.
 */
#include "settings/RegionalFormatsWin32.h"

#include <gtest/gtest.h>

#include <string>

namespace drivane {
namespace {

// The seventh field stays 0, so a value made here holds nothing finer than a second that the
// written text could lose.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return EncodeDateTime({year, month, day, hour, minute, second, 0}).value();
}

TEST(RegionalFormatsWin32, WindowsPicturesInQtsLetters) {
    // Separators and quoted text pass through unchanged, while tt and a single t both become Ap.
    // Dropping gg takes the space after it too, so the last date starts at the year.
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yyyy", "M/d/yyyy"},
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"h:mm:ss tt", "h:mm:ss Ap"},
        {"tt h:mm:ss", "Ap h:mm:ss"},
        {"H:mm:ss t", "H:mm:ss Ap"},
        {"d/M/yy", "d/M/yy"},
        {"d/M/y", "d/M/yy"},            // the year without a leading zero has no Qt letter
        {"yyyyy-MM-dd", "yyyy-MM-dd"},  // five y are the full year, too
        {"dddd, MMMM d, yyyy", "dddd, MMMM d, yyyy"},
        {"gg yyyy/MM/dd", "yyyy/MM/dd"},  // no era
        {"yyyy'\xe5\xb9\xb4'M'\xe6\x9c\x88'd'\xe6\x97\xa5'",
         "yyyy'\xe5\xb9\xb4'M'\xe6\x9c\x88'd'\xe6\x97\xa5'"},
        {"HH' h 'mm", "HH' h 'mm"},
        {"HH.mm.ss z", "HH.mm.ss 'z'"},  // a letter Windows shows as it stands is quoted for Qt
    };
    for (const auto& [picture, format] : cases) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(QtFormatFromWindowsPicture(QString::fromUtf8(picture)), QString::fromUtf8(format));
    }
}

// The am and pm texts are expected even where the time format has no Ap, as for en-GB.
struct LocaleCase {
    const wchar_t* locale;
    const char* shortDate;
    const char* longTime;
    char dateSeparator;
    char timeSeparator;
    const char* am;
    const char* pm;
    const char* evening;  // 14 December 2024, 20:05:07
    const char* morning;  // 3 February 2025, 09:04:00
};

TEST(RegionalFormatsWin32, ReadsTheLocalesSettingsAndWritesWithThem) {
    const LocaleCase cases[] = {
        {L"en-US", "M/d/yyyy", "h:mm:ss Ap", '/', ':', "AM", "PM", "12/14/2024 8:05:07 PM",
         "2/3/2025 9:04:00 AM"},
        {L"en-GB", "dd/MM/yyyy", "HH:mm:ss", '/', ':', "am", "pm", "14/12/2024 20:05:07",
         "03/02/2025 09:04:00"},
        // Wine 8's data, taken from CLDR: Windows itself has dd.MM.yyyy for de-DE.
        {L"de-DE", "d.M.yyyy", "HH:mm:ss", '.', ':', "AM", "PM", "14.12.2024 20:05:07", "3.2.2025 09:04:00"},
        {L"ja-JP", "yyyy/M/d", "H:mm:ss", '/', ':', "\xe5\x8d\x88\xe5\x89\x8d", "\xe5\x8d\x88\xe5\xbe\x8c",
         "2024/12/14 20:05:07", "2025/2/3 9:04:00"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.locale).toStdString());
        const RegionalFormats formats = RegionalFormatsOfWindowsLocale(c.locale);
        EXPECT_EQ(formats.ShortDateFormat(), QString::fromUtf8(c.shortDate));
        EXPECT_EQ(formats.LongTimeFormat(), QString::fromUtf8(c.longTime));
        EXPECT_EQ(formats.DateSeparator(), QChar(c.dateSeparator));
        EXPECT_EQ(formats.TimeSeparator(), QChar(c.timeSeparator));
        EXPECT_EQ(formats.AmText(), QString::fromUtf8(c.am));
        EXPECT_EQ(formats.PmText(), QString::fromUtf8(c.pm));
        // The evening needs the 12-hour conversion (20 becomes 8 PM for en-US). The morning has a
        // one-digit day and month, which show the padding: 03/02/2025 for en-GB, 3.2.2025 for
        // de-DE.
        const TDateTime evening = At(2024, 12, 14, 20, 5, 7);
        const TDateTime morning = At(2025, 2, 3, 9, 4);
        EXPECT_EQ(formats.FormatDateTime(evening), c.evening);
        EXPECT_EQ(formats.FormatDateTime(morning), c.morning);
        // The third value is a bare date, which must read back as exactly midnight.
        for (const TDateTime value : {evening, morning, At(2024, 12, 14)}) {
            TDateTime read = 0;
            ASSERT_TRUE(formats.TryParseDateTime(formats.FormatDateTime(value), read));
            EXPECT_EQ(DateTimeToMilliseconds(read), DateTimeToMilliseconds(value));
        }
    }
}

// The user's own settings: whatever the prefix's locale is, what is written reads back.
TEST(RegionalFormatsWin32, TheUsersSettingsReadBackWhatTheyWrite) {
    const RegionalFormats formats = RegionalFormats::System();
    EXPECT_FALSE(formats.ShortDateFormat().isEmpty());
    EXPECT_FALSE(formats.LongTimeFormat().isEmpty());
    // An hour past noon: a format that lost its am or pm text would read back 1:59:58.
    const TDateTime value = At(2026, 7, 1, 13, 59, 58);
    TDateTime read = 0;
    ASSERT_TRUE(formats.TryParseDateTime(formats.FormatDateTime(value), read))
        << formats.FormatDateTime(value);
    EXPECT_EQ(DateTimeToMilliseconds(read), DateTimeToMilliseconds(value));
}

}  // namespace
}  // namespace drivane
