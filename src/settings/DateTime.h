#pragma once

#include <cstdint>
#include <optional>

class QDateTime;

namespace drivane {

// The class library's date-time: days since 30 December 1899 as the whole part, the time of day as the
// fraction (one minute is 1/1440). Before that day the whole part is negative and the fraction still counts
// forward from midnight: -1.25 is 29 December 1899, 06:00.
using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;  // 1..9999, 1..12, 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateTimeParts&) const = default;
};

// nullopt when a field is out of range (30 February, hour 24, year 0, ...).
std::optional<TDateTime> EncodeDateTime(const DateTimeParts& parts);
// Milliseconds are rounded to the nearest, as the class library does.
DateTimeParts DecodeDateTime(TDateTime value);

// Local wall-clock time, as the class library's Now gives it.
TDateTime DateTimeFromQDateTime(const QDateTime& value);
QDateTime QDateTimeFromDateTime(TDateTime value);

// The value on a millisecond grid, for comparisons that must not depend on floating-point rounding.
std::int64_t DateTimeToMilliseconds(TDateTime value);

}  // namespace drivane
