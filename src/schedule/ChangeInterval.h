#pragma once

#include <cstdint>
#include <optional>

#include "settings/DateTime.h"

namespace drivane::schedule {

// Number of intervals the "Change wallpaper every:" list offers.
inline constexpr int kIntervalCount = 14;

// The interval of a list position, in milliseconds; nullopt for any other position (-1: none selected).
// The last entry, "2 Weeks", is 15 days.
std::optional<std::int64_t> ChangeIntervalMilliseconds(int itemIndex);

// Whether a timed change is due: an interval is selected and `now` is at or past `lastChange` plus it.
// Compared on a millisecond grid so that a boundary does not depend on floating-point rounding.
bool IsChangeDue(int itemIndex, TDateTime lastChange, TDateTime now);

}  // namespace drivane::schedule
