/*
 * Checks the interval list in two ways. The first test walks each index, comparing its length in
 * milliseconds and probing IsChangeDue at the due moment and one millisecond before. The second
 * uses fixed calendar dates, including indexes outside the list and a last change later than now.
 */
#include <gtest/gtest.h>

#include "schedule/ChangeInterval.h"

namespace drivane::schedule {
namespace {

// Dereferences the encoded result without a check, so the arguments must form a valid date and
// time.
TDateTime At(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return *EncodeDateTime({year, month, day, hour, minute, second, ms});
}

TEST(ChangeIntervalTest, EveryEntryIsDueExactlyAtItsLength) {
    // In index order; if kIntervalCount grows, values not added here are 0.
    const std::int64_t minutes[kIntervalCount] = {1,   5,   10,  15,   30,   45,    60,
                                                  120, 300, 720, 1440, 4320, 10080, 21600};
    const TDateTime last = At(2024, 12, 14, 20, 5, 0);
    for (int index = 0; index < kIntervalCount; ++index) {
        const std::int64_t ms = minutes[index] * 60000;
        EXPECT_EQ(ChangeIntervalMilliseconds(index), ms) << index;
        // TDateTime counts days, so 1440 minutes add 1.0. The rounded sum must still count as due.
        const TDateTime due = last + static_cast<double>(minutes[index]) / 1440.0;
        const TDateTime justBefore = due - 1.0 / 86400000.0;
        EXPECT_TRUE(IsChangeDue(index, last, due)) << index;
        EXPECT_FALSE(IsChangeDue(index, last, justBefore)) << index;
    }
}

TEST(ChangeIntervalTest, BoundariesOnTheCalendar) {
    struct Case {
        int index;
        TDateTime last;
        TDateTime now;
        bool due;
    };
    // Index 13 is 21600 minutes, and 21600 / 1440 = 15 days.
    const Case cases[] = {
        {0, At(2024, 12, 14, 23, 59, 30), At(2024, 12, 15, 0, 0, 30), true},  // across midnight
        {0, At(2024, 12, 14, 23, 59, 30), At(2024, 12, 15, 0, 0, 29, 999), false},
        {13, At(2024, 12, 1, 8, 0, 0), At(2024, 12, 15, 8, 0, 0), false},  // 14 days are not enough
        {13, At(2024, 12, 1, 8, 0, 0), At(2024, 12, 16, 8, 0, 0), true},   // "2 Weeks" is 15 days
        {10, At(2024, 3, 30, 12, 0, 0), At(2024, 3, 31, 12, 0, 0), true},
        {6, At(2030, 1, 1, 0, 0, 0), At(2024, 1, 1, 0, 0, 0), false},   // last change in the future
        {-1, At(2000, 1, 1, 0, 0, 0), At(2024, 1, 1, 0, 0, 0), false},  // no interval selected
        {14, At(2000, 1, 1, 0, 0, 0), At(2024, 1, 1, 0, 0, 0), false},  // beyond the list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsChangeDue(c.index, c.last, c.now), c.due) << c.index << " " << c.last << " " << c.now;
    }
}

}  // namespace
}  // namespace drivane::schedule
