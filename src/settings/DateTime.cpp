#include "settings/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace drivane {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Julian day number of day 0 (30 December 1899).
constexpr qint64 kJulianDayOfZero = 2'415'019;
// Day numbers of 1 January 0001 and 31 December 9999, the years the program accepts.
constexpr std::int64_t kFirstDay = -693'593;
constexpr std::int64_t kLastDay = 2'958'465;

struct DayAndTime {
    std::int64_t day;  // the calendar day, after any rounding into the next day
    std::int64_t ms;   // 0 .. 86'399'999
};

// Splits a value into its calendar day and time of day on the millisecond grid. Both Decode and the
// millisecond grid go through here so that they can never disagree about which day a value rounds into.
// nullopt for values outside years 1..9999 or not finite.
std::optional<DayAndTime> Split(TDateTime value) {
    if (!std::isfinite(value) || value < double(kFirstDay - 1) || value > double(kLastDay + 1)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    std::int64_t day = static_cast<std::int64_t>(whole);
    // For negative values the fraction still counts forward from midnight: -1.25 is day -1 at 06:00.
    std::int64_t ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    if (day < kFirstDay || day > kLastDay) {
        return std::nullopt;
    }
    return DayAndTime{day, ms};
}

std::optional<DateTimeParts> PartsOf(TDateTime value) {
    const auto split = Split(value);
    if (!split) {
        return std::nullopt;
    }
    const QDate date = QDate::fromJulianDay(kJulianDayOfZero + split->day);
    const auto ms = static_cast<int>(split->ms);
    return DateTimeParts{date.year(),      date.month(),   date.day(), ms / 3'600'000,
                         ms / 60'000 % 60, ms / 1000 % 60, ms % 1000};
}

}  // namespace

std::optional<TDateTime> EncodeDateTime(const DateTimeParts& parts) {
    // QDate would also take years before 1 and after 9999; the settings never hold those.
    if (parts.year < 1 || parts.year > 9999) {
        return std::nullopt;
    }
    const QDate date(parts.year, parts.month, parts.day);
    if (!date.isValid() || parts.hour < 0 || parts.hour > 23 || parts.minute < 0 || parts.minute > 59 ||
        parts.second < 0 || parts.second > 59 || parts.millisecond < 0 || parts.millisecond > 999) {
        return std::nullopt;
    }
    const auto days = static_cast<double>(date.toJulianDay() - kJulianDayOfZero);
    const double time =
        double(((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond) /
        double(kMsPerDay);
    return days < 0 ? days - time : days + time;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // A value outside the calendar the program uses decodes as day 0, like an unset date-time.
    return PartsOf(value).value_or(DateTimeParts{});
}

TDateTime DateTimeFromQDateTime(const QDateTime& value) {
    if (!value.isValid()) {
        return 0;
    }
    const QDate date = value.date();
    const QTime time = value.time();
    return EncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                           time.msec()})
        .value_or(0);
}

QDateTime QDateTimeFromDateTime(TDateTime value) {
    const auto parts = PartsOf(value);
    if (!parts) {
        return {};
    }
    return QDateTime(QDate(parts->year, parts->month, parts->day),
                     QTime(parts->hour, parts->minute, parts->second, parts->millisecond));
}

std::int64_t DateTimeToMilliseconds(TDateTime value) {
    if (const auto split = Split(value)) {
        return split->day * kMsPerDay + split->ms;
    }
    // Out-of-range values sort to the ends of the grid; NaN sits at day 0.
    if (std::isnan(value)) {
        return 0;
    }
    return value < 0 ? (kFirstDay - 1) * kMsPerDay : (kLastDay + 1) * kMsPerDay;
}

}  // namespace drivane
