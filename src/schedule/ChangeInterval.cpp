/*
 * Turns a position in the interval list into milliseconds and tests whether that much time has
 * passed since the last change. It keeps no state: the caller supplies both times.
 */
#include "schedule/ChangeInterval.h"

#include <array>

namespace drivane::schedule {

namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Indexed by list position, so the order matters: 0 is one minute, 6 one hour.
constexpr std::array<std::int64_t, kIntervalCount> kIntervals = {
    1 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute, 45 * kMinute, 1 * kHour,
    2 * kHour,   5 * kHour,   12 * kHour,   1 * kDay,     3 * kDay,     7 * kDay,     15 * kDay,
};

}  // namespace

std::optional<std::int64_t> ChangeIntervalMilliseconds(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= kIntervalCount) {
        return std::nullopt;
    }
    return kIntervals[static_cast<std::size_t>(itemIndex)];
}

bool IsChangeDue(int itemIndex, TDateTime lastChange, TDateTime now) {
    const auto interval = ChangeIntervalMilliseconds(itemIndex);
    // With position 1 and a last change at 10:00, this first holds at 10:05:00.000.
    return interval && DateTimeToMilliseconds(now) >= DateTimeToMilliseconds(lastChange) + *interval;
}

}  // namespace drivane::schedule
