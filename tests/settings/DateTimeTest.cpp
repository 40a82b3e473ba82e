#include "settings/DateTime.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

namespace drivane {

// Found by argument-dependent lookup, so failures show the fields rather than bytes.
void PrintTo(const DateTimeParts& p, std::ostream* os) {
    *os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':' << p.second
        << '.' << p.millisecond;
}

namespace {

constexpr double kMsPerDay = 86'400'000.0;

struct EncodeCase {
    DateTimeParts parts;
    double value;
};

TEST(DateTime, EncodesAndDecodesTheDayCount) {
    const EncodeCase cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 30, 12, 0, 0, 0}, 0.5},
        {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 is no leap year
        {{2024, 12, 14, 20, 5, 0, 0}, 45640.0 + 1205.0 / 1440.0},
        {{2024, 2, 29, 0, 1, 0, 0}, 45351.0 + 1.0 / 1440.0},
        // Before day 0 the fraction still counts forward from midnight.
        {{1899, 12, 29, 0, 0, 0, 0}, -1.0},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{1600, 2, 29, 18, 0, 0, 0}, -109512.75},
        {{1582, 10, 10, 0, 0, 0, 0}, -115863.0},  // no Julian calendar gap
        {{1, 1, 1, 0, 0, 0, 0}, -693593.0},
        {{9999, 12, 31, 23, 59, 59, 999}, 2958465.0 + 86'399'999.0 / kMsPerDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.parts));
        const auto encoded = EncodeDateTime(c.parts);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_DOUBLE_EQ(*encoded, c.value);
        EXPECT_EQ(DecodeDateTime(c.value), c.parts);
    }
}

TEST(DateTime, RejectsFieldsOutOfRange) {
    const DateTimeParts cases[] = {
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0},   {2024, 0, 1, 0, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},    {2024, 1, 32, 0, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},   {2024, 4, 31, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, -1, 0, 0, 0},   {2024, 1, 1, 0, 60, 0, 0},
        {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const auto& parts : cases) {
        EXPECT_FALSE(EncodeDateTime(parts).has_value()) << testing::PrintToString(parts);
    }
}

TEST(DateTime, DecodeRoundsToTheNearestMillisecond) {
    const double day = 45640.0;  // 14 December 2024
    EXPECT_EQ(DecodeDateTime(day + 86'399'999.4 / kMsPerDay), (DateTimeParts{2024, 12, 14, 23, 59, 59, 999}));
    // 23:59:59.9996 is closer to the next midnight than to the last millisecond of the day.
    EXPECT_EQ(DecodeDateTime(day + 86'399'999.6 / kMsPerDay), (DateTimeParts{2024, 12, 15, 0, 0, 0, 0}));
    // Before day 0 the next day is toward zero: 29 December 23:59:59.9996 becomes 30 December.
    EXPECT_EQ(DecodeDateTime(-1.0 - 86'399'999.6 / kMsPerDay), (DateTimeParts{1899, 12, 30, 0, 0, 0, 0}));
    // -0.5 and 0.5 are the same moment: noon of day 0.
    EXPECT_EQ(DecodeDateTime(-0.5), DecodeDateTime(0.5));
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeAsDayZero) {
    for (const double value : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(DecodeDateTime(value), DateTimeParts{}) << value;
        EXPECT_FALSE(QDateTimeFromDateTime(value).isValid()) << value;
    }
}

TEST(DateTime, MillisecondGridAgreesWithDecode) {
    const double day = 45640.0;
    EXPECT_EQ(DateTimeToMilliseconds(day), 45640LL * 86'400'000);
    EXPECT_EQ(DateTimeToMilliseconds(day + 1205.0 / 1440.0), 45640LL * 86'400'000 + 72'300'000);
    // A value Decode rounds into the next day lands on the next day's midnight on the grid too.
    EXPECT_EQ(DateTimeToMilliseconds(day + 86'399'999.6 / kMsPerDay), DateTimeToMilliseconds(day + 1));
    EXPECT_EQ(DateTimeToMilliseconds(-0.5), DateTimeToMilliseconds(0.5));
    // The grid follows time, not the raw number: 29 Dec 06:00 (-1.25) is after 29 Dec 00:00 (-1.0).
    EXPECT_EQ(DateTimeToMilliseconds(-1.25), -86'400'000 + 21'600'000);
    EXPECT_LT(DateTimeToMilliseconds(-1.0), DateTimeToMilliseconds(-1.25));
    EXPECT_LT(DateTimeToMilliseconds(-1.25), DateTimeToMilliseconds(-0.0));
    // Values that differ by less than half a millisecond compare equal on the grid.
    EXPECT_EQ(DateTimeToMilliseconds(day + 0.1 / kMsPerDay), DateTimeToMilliseconds(day));
    EXPECT_EQ(DateTimeToMilliseconds(std::numeric_limits<double>::infinity()), DateTimeToMilliseconds(1e300));
}

TEST(DateTime, ConvertsQDateTimeByItsWallClockFields) {
    const QDateTime local(QDate(2024, 12, 14), QTime(20, 5, 7, 250));
    const double value = *EncodeDateTime({2024, 12, 14, 20, 5, 7, 250});
    EXPECT_DOUBLE_EQ(DateTimeFromQDateTime(local), value);
    // The fields are taken as they are; there is no shift into the local zone.
    EXPECT_DOUBLE_EQ(DateTimeFromQDateTime(QDateTime(QDate(2024, 12, 14), QTime(20, 5, 7, 250), Qt::UTC)),
                     value);
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime()), 0.0);

    const QDateTime back = QDateTimeFromDateTime(value);
    EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back.date(), QDate(2024, 12, 14));
    EXPECT_EQ(back.time(), QTime(20, 5, 7, 250));

    const QDateTime before = QDateTimeFromDateTime(-1.25);
    EXPECT_EQ(before.date(), QDate(1899, 12, 29));
    EXPECT_EQ(before.time(), QTime(6, 0));
}

}  // namespace
}  // namespace drivane
