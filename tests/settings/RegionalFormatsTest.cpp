/*
 * Dates and times are written and read here through RegionalFormats objects, mostly built from a
 * locale name, once from explicit settings. Tables fix the derived formats, the written texts, the
 * texts that must be read or refused, and the short time label. Other tests tie the two directions
 * together: what is written must read back to the same second, within a two-digit-year window that
 * moves with today's date, and even after random damage to the text. Values are doubles counting
 * days from 30 December 1899, so parsed results are compared in milliseconds or as decoded years.
 */
#include "settings/RegionalFormats.h"

#include <gtest/gtest.h>

#include <QDate>
#include <random>
#include <string>

namespace drivane {
namespace {

// An impossible date fails the test but still returns day 0, so the caller goes on. EXPECT_TRUE is
// used because ASSERT_TRUE can't stand in a function that returns a value.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    const auto value = EncodeDateTime({year, month, day, hour, minute, second, ms});
    EXPECT_TRUE(value.has_value()) << year << '-' << month << '-' << day;
    return value.value_or(0);
}

// QLocale falls back to the C locale for a name it doesn't know, so check the spelling of a new
// name: no error is raised here.
RegionalFormats Formats(const char* name) {
    return RegionalFormats(QLocale(QString::fromLatin1(name)));
}

// In C++20 a u8 literal is made of char8_t and doesn't convert to std::string. The cast keeps its
// UTF-8 bytes, up to the first null.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

struct DerivedCase {
    const char* locale;
    const char16_t* shortDate;
    const char16_t* longTime;
    char16_t dateSeparator;
    char16_t timeSeparator;
};

// The expected formats rest on Qt's locale data, so a different Qt release may call for new rows.
// Time zones are dropped wherever the locale puts them, while quoted or plain words such as those
// of bg_BG and ko_KR stay.
TEST(RegionalFormats, DerivesFormatsAndSeparatorsFromTheLocale) {
    const DerivedCase cases[] = {
        {"en_US", u"M/d/yy", u"h:mm:ss AP", u'/', u':'},
        {"en_GB", u"dd/MM/yyyy", u"HH:mm:ss", u'/', u':'},
        {"de_DE", u"dd.MM.yy", u"HH:mm:ss", u'.', u':'},
        {"sv_SE", u"yyyy-MM-dd", u"HH:mm:ss", u'-', u':'},
        {"zh_CN", u"yyyy/M/d", u"HH:mm:ss", u'/', u':'},  // zone in front of the time
        {"fi_FI", u"d.M.yyyy", u"H.mm.ss", u'.', u'.'},
        {"fa_IR", u"yyyy/M/d", u"H:mm:ss", u'/', u':'},   // zone in brackets
        {"zh_TW", u"yyyy/M/d", u"Bh:mm:ss", u'/', u':'},  // zone in square brackets
        {"sq_AL", u"d.M.yy", u"h:mm:ss AP", u'.', u':'},  // zone after a comma
        {"bg_BG", u"d.MM.yy 'г'.", u"H:mm:ss 'ч'.", u'.', u':'},
        {"ko_KR", u"yy. M. d.", u"AP h시 m분 s초", u'.', u':'},  // words between the time fields
        {"ja_JP", u"yyyy/MM/dd", u"H時mm分ss秒", u'/', u':'},
        // Right-to-left marks sit in front of the separators; they are not separators themselves.
        {"ar_EG", u"d\u200F/M\u200F/yyyy", u"h:mm:ss AP", u'/', u':'},
        {"C", u"d MMM yyyy", u"HH:mm:ss", u'/', u':'},  // no separator at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const RegionalFormats formats = Formats(c.locale);
        EXPECT_EQ(formats.ShortDateFormat(), QString::fromUtf16(c.shortDate));
        EXPECT_EQ(formats.LongTimeFormat(), QString::fromUtf16(c.longTime));
        EXPECT_EQ(formats.DateSeparator(), QChar(c.dateSeparator));
        EXPECT_EQ(formats.TimeSeparator(), QChar(c.timeSeparator));
        EXPECT_EQ(formats.AmText(), QLocale(QString::fromLatin1(c.locale)).amText());
        EXPECT_EQ(formats.PmText(), QLocale(QString::fromLatin1(c.locale)).pmText());
    }
}

struct FormatCase {
    const char* locale;
    TDateTime value;
    std::string text;
};

// Midnight is judged by whole seconds: 00:00:00.400 gives the date alone, 00:00:01 brings the time
// back. For values below zero the fraction still counts forward within the day: -1.25 is day -1,
// 29 December 1899, plus a quarter of a day, hence 06:00.
TEST(RegionalFormats, FormatsShortDateAndLongTime) {
    const TDateTime evening = At(2024, 12, 14, 20, 5, 7);
    const FormatCase cases[] = {
        {"en_US", evening, "12/14/24 8:05:07 PM"},
        {"en_US", At(2024, 12, 14, 0, 30), "12/14/24 12:30:00 AM"},
        {"en_US", At(2024, 12, 14, 12, 0), "12/14/24 12:00:00 PM"},
        // Midnight shows the date alone, milliseconds notwithstanding.
        {"en_US", At(2024, 12, 14), "12/14/24"},
        {"en_US", At(2024, 12, 14, 0, 0, 0, 400), "12/14/24"},
        {"en_US", At(2024, 12, 14, 0, 0, 1), "12/14/24 12:00:01 AM"},
        {"en_GB", evening, "14/12/2024 20:05:07"},
        {"de_DE", evening, "14.12.24 20:05:07"},
        {"fi_FI", evening, "14.12.2024 20.05.07"},
        {"en_CA", evening, "2024-12-14 8:05:07 P.M."},  // upper-case marker for AP
        {"C", evening, "14 Dec 2024 20:05:07"},
        {"ko_KR", evening, Utf8(u8"24. 12. 14. 오후 8시 5분 7초")},
        {"bg_BG", evening, Utf8(u8"14.12.24 г. 20:05:07 ч.")},
        {"zh_TW", evening, "2024/12/14 B20:05:07"},  // h without AP stays on the 24-hour clock
        // ASCII digits, whatever the locale shows.
        {"ar_EG", evening, Utf8(u8"14\u200F/12\u200F/2024 8:05:07 م")},
        {"en_GB", -1.25, "29/12/1899 06:00:00"},
        {"en_GB", At(1, 1, 1, 0, 0, 1), "01/01/0001 00:00:01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formats(c.locale).FormatDateTime(c.value), c.text) << c.locale;
    }
}

// The window spans exactly 100 years, so each two-digit ending names one year in it. With 2025 as
// the current year it runs from 1975 to 2074: 1975 is written as 75, but 1974 in full, as 74 would
// read back as 2074.
TEST(RegionalFormats, TwoDigitYearsOutsideTheReadingWindowAreWrittenInFull) {
    const RegionalFormats us = Formats("en_US");
    // Taken from the clock because the window moves each year; fixed years would make the edge
    // checks go stale.
    const int year = QDate::currentDate().year();
    const int first = year - 50, last = year + 49;
    // Pads to two places, so 2005 gives "05" and not "5".
    auto twoDigits = [](int y) { return QString::number(y % 100).rightJustified(2, u'0').toStdString(); };
    EXPECT_EQ(us.FormatDateTime(At(first, 3, 1)), "3/1/" + twoDigits(first));
    EXPECT_EQ(us.FormatDateTime(At(last, 3, 1)), "3/1/" + twoDigits(last));
    EXPECT_EQ(us.FormatDateTime(At(first - 1, 3, 1)), "3/1/" + std::to_string(first - 1));
    EXPECT_EQ(us.FormatDateTime(At(last + 1, 3, 1)), "3/1/" + std::to_string(last + 1));
    EXPECT_EQ(us.FormatDateTime(At(1899, 12, 30, 12)), "12/30/1899 12:00:00 PM");

    TDateTime value = 0;
    ASSERT_TRUE(us.TryParseDateTime("3/1/" + twoDigits(first), value));
    EXPECT_EQ(DecodeDateTime(value).year, first);
    ASSERT_TRUE(us.TryParseDateTime("3/1/" + twoDigits(last), value));
    EXPECT_EQ(DecodeDateTime(value).year, last);
    // One digit is a two-digit year too; three or four digits are taken as written.
    const int digit = last % 10;
    // Finds the one year in the window with this ending. With a window of 1975 to 2074 the digit
    // is 4, and the search stops at 2004. It must end, since 100 successive years hold all
    // endings.
    int inWindow = first;
    while (inWindow % 100 != digit) {
        ++inWindow;
    }
    ASSERT_TRUE(us.TryParseDateTime("3/1/" + std::to_string(digit), value));
    EXPECT_EQ(DecodeDateTime(value).year, inWindow);
    // The leading zero makes this three digits, so it means the year 24 and not 2024.
    ASSERT_TRUE(us.TryParseDateTime("3/1/024", value));
    EXPECT_EQ(DecodeDateTime(value).year, 24);
}

// The parameter is a locale name; the instantiation below the test supplies the list.
class RoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, ReadsBackWhatItWritesToTheSecond) {
    const RegionalFormats formats = Formats(GetParam());
    const TDateTime instants[] = {
        At(2024, 12, 14),
        At(2024, 12, 14, 12, 0, 0),
        At(2024, 12, 14, 23, 59, 59),
        At(2024, 12, 14, 0, 0, 1),
        At(2024, 12, 14, 20, 5, 7, 999),  // milliseconds are not written
        At(2024, 2, 29, 11, 59, 59),
        At(1950, 3, 1, 10, 20, 30),
        At(2049, 7, 4, 15, 16, 17),
        -1.25,
        At(1, 1, 1, 0, 0, 1),
        At(9999, 12, 31, 23, 59, 59),
    };
    for (const TDateTime instant : instants) {
        const std::string text = formats.FormatDateTime(instant);
        SCOPED_TRACE(text);
        // A value far from the instants above, so a reader that returns true without storing a
        // result is caught.
        TDateTime back = -1e9;
        ASSERT_TRUE(formats.TryParseDateTime(text, back));
        DateTimeParts expected = DecodeDateTime(instant);
        // Milliseconds are cut off, not rounded: 20:05:07.999 must come back as 20:05:07, not
        // 20:05:08.
        expected.millisecond = 0;
        // Most seconds have no exact binary form as a fraction of a day, so the raw doubles could
        // differ in their last bits.
        EXPECT_EQ(DateTimeToMilliseconds(back), DateTimeToMilliseconds(*EncodeDateTime(expected)));
    }
}

// The locale name becomes the test's name. GoogleTest takes only letters, digits and underscores
// there and wants no duplicates, so en_US works where en-US would not, and a locale may be listed
// only once.
INSTANTIATE_TEST_SUITE_P(Locales, RoundTrip,
                         testing::Values("en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "zh_CN", "zh_TW",
                                         "zh_HK", "ko_KR", "fi_FI", "ar_EG", "hi_IN", "fa_IR", "th_TH",
                                         "bg_BG", "es_ES", "sq_AL", "en_CA", "hu_HU", "C"),
                         [](const auto& info) { return std::string(info.param); });

struct ParseCase {
    const char* locale;
    std::string text;
    TDateTime expected;
};

// Leniency covers extra blanks, missing or surplus leading zeros, letter case and a four-digit
// year under a two-digit format. The order of the fields still has to follow the locale.
TEST(RegionalFormats, ReadsLeniently) {
    const TDateTime evening = At(2024, 12, 14, 20, 5, 7);
    const ParseCase cases[] = {
        {"en_US", "12/14/2024 8:05:07 PM", evening},
        {"en_US", "  12 / 14 / 24   08:5:7 pm ", evening},
        {"en_US", "012/014/2024 8:05:07 PM", evening},
        {"en_US", "12/14/24", At(2024, 12, 14)},
        {"en_US", "12/14/24 12:00:00 AM", At(2024, 12, 14)},
        {"en_US", "8:05:07 PM", At(1899, 12, 30, 20, 5, 7)},  // a time alone is on day 0
        {"en_GB", "14/12/2024", At(2024, 12, 14)},
        {"en_GB", "20:05:07", At(1899, 12, 30, 20, 5, 7)},
        {"hi_IN", "14/12/24 8:05:07 Pm", evening},  // the locale writes "pm"; ASCII markers always do
        {"en_CA", "2024-12-14 8:05:07 p.m.", evening},
        {"es_ES", "14/12/24 20:05:07", evening},
        {"ko_KR", Utf8(u8"24.12.14. 오후 8시 5분 7초"), evening},
        {"ko_KR", Utf8(u8"24. 12. 14. PM 8시 5분 7초"), evening},
        {"C", "14 DECEMBER 2024 20:05:07", evening},
        {"C", "14 dec 2024", At(2024, 12, 14)},
        {"ar_EG", Utf8(u8"١٤/١٢/٢٠٢٤ ٨:٠٥:٠٧ م"), evening},  // native digits, no marks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        TDateTime value = -1e9;
        ASSERT_TRUE(Formats(c.locale).TryParseDateTime(c.text, value));
        EXPECT_EQ(DateTimeToMilliseconds(value), DateTimeToMilliseconds(c.expected));
    }
}

TEST(RegionalFormats, RejectsTextItCannotConvert) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded null; without it the text would end there
    // and be a valid date. The \xff\xfe literal is split because a hexadecimal escape takes all
    // the digits that follow and would swallow the 14. The zeros only fill the struct: this loop
    // doesn't read expected.
    const ParseCase cases[] = {
        {"en_GB", "12/31/2024", 0},  // month first: written under en_US
        {"en_GB", "12/14/24 8:05:07 PM", 0},
        {"en_US", "14/12/2024", 0},
        {"en_GB", "31/02/2024", 0},
        {"en_GB", "29/02/2023", 0},
        {"en_GB", "14/12/2024 24:00:00", 0},
        {"en_GB", "14/12/2024 20:60:00", 0},
        {"en_GB", "14/12/10000", 0},
        {"en_GB", "14/12/0000", 0},
        {"en_GB", "14/12/99999999999999999999", 0},
        {"en_GB", "2024-12-14 20:05:07", 0},  // other order
        {"en_GB", "20:05:07 14/12/2024", 0},
        {"en_GB", "14/12/2024 20:05:07 trailing", 0},
        {"en_GB", "14/12/2024 PM 20:05:07", 0},
        {"en_US", "12/14/24 8:05:07", 0},      // marker missing
        {"en_US", "12/14/24 13:05:07 PM", 0},  // 12-hour clock
        {"en_US", "12/14/24 8:05:07 XM", 0},
        {"C", "14 Foo 2024", 0},
        {"en_GB", "", 0},
        {"en_GB", "   ", 0},
        {"en_GB", "garbage", 0},
        {"en_GB", "14/12/2024\0 20:05:07"s, 0},
        {"en_GB",
         "\xff\xfe"
         "14/12/2024",
         0},
        {"en_GB", "14/12/2024 \xc3\x28", 0},
        {"en_GB", "\xed\xa0\x80", 0},  // an encoded surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        TDateTime value = 42.5;
        EXPECT_FALSE(Formats(c.locale).TryParseDateTime(c.text, value));
        EXPECT_EQ(value, 42.5);  // untouched on failure
    }
}

// Damaged copies of written values: whatever the bytes, the reader returns, and a value it accepts writes
// and reads back unchanged.
TEST(RegionalFormats, DamagedTextNeverBreaksTheReader) {
    // Bytes are drawn singly, so the pieces of multi-byte characters mostly land as broken UTF-8,
    // next to digits, separators and marker letters that can leave a text readable.
    const std::string alphabet = "0123456789/.:- APMapm\xff\xc3\xa9\xe2\x80\x8f'()";
    // The fixed seed lets a failure be repeated with the same build. One generator serves all the
    // locales, so adding or reordering them changes the damage done to the later ones.
    std::mt19937 random(20241214);
    for (const char* locale : {"en_US", "de_DE", "ar_EG", "ko_KR", "C"}) {
        const RegionalFormats formats = Formats(locale);
        int accepted = 0;
        for (int i = 0; i < 2000; ++i) {
            // A whole second on one of 80,000 days from 30 December 1899, about 219 years, so both
            // two-digit and full years turn up under en_US.
            const TDateTime original = double(random() % 80'000) + double(random() % 86'400) / 86'400.0;
            std::string text = formats.FormatDateTime(original);
            // One to three edits. The check for an empty text guards the remainder by text.size()
            // below, which would otherwise divide by zero.
            for (int edits = 1 + int(random() % 3); edits > 0 && !text.empty(); --edits) {
                const std::size_t at = random() % text.size();
                const char byte = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                    case 0:
                        text.erase(at, 1);
                        break;
                    case 1:
                        text.insert(at, 1, byte);
                        break;
                    default:
                        text[at] = byte;
                        break;
                }
            }
            TDateTime value = 0;
            // A refusal is a valid outcome. An accepted text needn't give the original value,
            // since an edit may have changed a digit; only the value read has to survive being
            // written and read again.
            if (formats.TryParseDateTime(text, value)) {
                ++accepted;
                SCOPED_TRACE(text);
                TDateTime again = -1e9;
                ASSERT_TRUE(formats.TryParseDateTime(formats.FormatDateTime(value), again));
                EXPECT_EQ(DateTimeToMilliseconds(again), DateTimeToMilliseconds(value));
            }
        }
        EXPECT_GT(accepted, 0) << locale << ": no damaged text was readable, so nothing above was checked";
    }
}

// The label takes only its separators from the settings. Day, month, two-digit year and padded
// 12-hour time are fixed, and seconds are dropped, so 12:00:59 shows as 12:00 PM. The year stays
// at two digits even outside the reading window, as 1950 shows.
TEST(RegionalFormats, FormatsTheTimeLabel) {
    const struct {
        const char* locale;
        TDateTime value;
        const char* label;
    } cases[] = {
        {"en_GB", At(2024, 12, 14, 20, 5), "14/12/24 - 08:05 PM"},
        {"en_US", At(2024, 12, 14, 20, 5), "14/12/24 - 08:05 PM"},  // day first whatever the locale
        {"en_GB", At(2024, 12, 14, 0, 30), "14/12/24 - 12:30 AM"},
        {"en_GB", At(2024, 12, 14, 12, 0, 59), "14/12/24 - 12:00 PM"},
        {"en_GB", At(2024, 12, 14, 11, 59), "14/12/24 - 11:59 AM"},
        {"en_GB", At(1950, 1, 2, 3, 4), "02/01/50 - 03:04 AM"},
        {"de_DE", At(2024, 12, 14, 20, 5), "14.12.24 - 08:05 PM"},
        {"fi_FI", At(2024, 12, 14, 20, 5), "14.12.24 - 08.05 PM"},
        {"sv_SE", At(2024, 12, 14, 20, 5), "14-12-24 - 08:05 PM"},
        {"ko_KR", At(2024, 12, 14, 20, 5), "14.12.24 - 08:05 PM"},  // never the locale's markers
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formats(c.locale).FormatTimeLabel(c.value), QString::fromUtf8(c.label)) << c.locale;
    }
}

// Settings a system gives as they stand (the Windows locale): its own markers, its own separators, and
// the marker's case as the format asks (Ap keeps the settings' spelling).
TEST(RegionalFormats, UsesTheSettingsASystemGives) {
    const TDateTime evening = At(2024, 12, 14, 20, 5, 7);
    const struct {
        const char16_t* longTime;
        const char* text;
    } cases[] = {
        {u"h:mm:ss Ap", "14-12-2024 8:05:07 p.m."},
        {u"h:mm:ss AP", "14-12-2024 8:05:07 P.M."},
        {u"h:mm:ss ap", "14-12-2024 8:05:07 p.m."},
        {u"Ap h:mm:ss", "14-12-2024 p.m. 8:05:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The time separator differs from the colons in the format on purpose. The long time
        // follows its format and shows 8:05:07, while the label follows the separator and shows
        // 08.05.
        const RegionalFormats formats(QLocale(QStringLiteral("en_US")),
                                      {QStringLiteral("dd-MM-yyyy"), QString::fromUtf16(c.longTime), u'-',
                                       u'.', QStringLiteral("a.m."), QStringLiteral("p.m.")});
        EXPECT_EQ(formats.FormatDateTime(evening), c.text);
        EXPECT_EQ(formats.DateSeparator(), u'-');
        EXPECT_EQ(formats.TimeSeparator(), u'.');
        EXPECT_EQ(formats.FormatTimeLabel(evening), QStringLiteral("14-12-24 - 08.05 PM"));
        TDateTime read = 0;
        // Reading must work with the marker before the time as well as after it, and in either
        // case.
        ASSERT_TRUE(formats.TryParseDateTime(c.text, read));
        EXPECT_EQ(DateTimeToMilliseconds(read), DateTimeToMilliseconds(evening));
    }
}

}  // namespace
}  // namespace drivane
