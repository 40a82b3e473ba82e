/*
 * Checks that a moment stored in the settings file as locale-formatted text comes back as the same
 * moment, and that unreadable text gives the caller's default. Values go out through WriteDateTime
 * on one IniFile and come back through ReadDateTime on a fresh one, with the US or British formats
 * deciding the text.
 */
#include "settings/IniDateTime.h"

#include <gtest/gtest.h>

#include "support/TempHome.h"

namespace drivane {
namespace {

class IniDateTimeTest : public testing::Test {
protected:
    TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return EncodeDateTime({year, month, day, hour, minute, second, 0}).value();
    }
    // Reads through a fresh access object, as a later start of the program would.
    TDateTime Read(const RegionalFormats& formats, TDateTime def = -7.5) {
        IniFile reader(path_);
        return ReadDateTime(reader, "Wallpaper", "LastChange", def, formats);
    }

    test::TempHome home_;
    std::string path_ = home_.file(".config/drivane/drivane.ini");
    IniFile file_{path_};
    const RegionalFormats us_{QLocale(QStringLiteral("en_US"))};
    const RegionalFormats gb_{QLocale(QStringLiteral("en_GB"))};
};

TEST_F(IniDateTimeTest, WritesTheFormattedTextAndReadsItBack) {
    test::WriteBytes(path_, "");
    const TDateTime evening = At(2024, 12, 14, 20, 5, 7);
    WriteDateTime(file_, "Wallpaper", "LastChange", evening, us_);
    EXPECT_EQ(file_.ReadString("Wallpaper", "LastChange", ""), "12/14/24 8:05:07 PM");
    // Compared on the millisecond grid, since a time of day is a fraction of a day and need not
    // come back as the very same double.
    EXPECT_EQ(DateTimeToMilliseconds(Read(us_)), DateTimeToMilliseconds(evening));
}

TEST_F(IniDateTimeTest, WrittenAtMidnightReadsBackAsThatDay) {
    test::WriteBytes(path_, "");
    WriteDateTime(file_, "Wallpaper", "LastChange", At(2024, 12, 14), gb_);
    EXPECT_EQ(file_.ReadString("Wallpaper", "LastChange", ""), "14/12/2024");
    // Whole days are exact doubles, so plain equality holds here.
    EXPECT_EQ(Read(gb_), At(2024, 12, 14));
}

TEST_F(IniDateTimeTest, FallsBackToTheDefault) {
    // Under the British formats 12/31/2024 would be day 12 of month 31, so it gives the default
    // rather than a date with the fields swapped.
    const struct {
        const char* contents;
        const char* why;
    } cases[] = {
        {"", "no file content"},
        {"[Wallpaper]\nOther=14/12/2024\n", "key missing"},
        {"[Wallpaper]\nLastChange=\n", "empty value"},
        {"[Wallpaper]\nLastChange=garbage\n", "garbage"},
        {"[Wallpaper]\nLastChange=31/02/2024 10:00:00\n", "no such day"},
        {"[Wallpaper]\nLastChange=12/31/2024\n", "written under another locale"},
        {"[Wallpaper]\nLastChange=\xff\xfe\n", "invalid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::WriteBytes(path_, c.contents);
        EXPECT_EQ(Read(gb_, -7.5), -7.5);
    }
}

TEST_F(IniDateTimeTest, ReadsHandWrittenDatesAndTimes) {
    test::WriteBytes(path_, "[wallpaper]\nlastchange= 14/12/2024 \n");
    EXPECT_EQ(Read(gb_), At(2024, 12, 14));
    test::WriteBytes(path_, "[Wallpaper]\nLastChange=20:05:07\n");
    // A time alone lands on day 0, 30 December 1899.
    EXPECT_EQ(DateTimeToMilliseconds(Read(gb_)), DateTimeToMilliseconds(At(1899, 12, 30, 20, 5, 7)));
}

}  // namespace
}  // namespace drivane
