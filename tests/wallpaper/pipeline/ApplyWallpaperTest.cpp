/*
 * Runs ApplyWallpaper against a temporary home, a clock that the tests set, and a recorder in
 * place of the desktop and the window. The tests then compare the converted bitmap, the settings
 * keys, the labels and the ordered desktop calls. Together they pin down how far a change gets
 * before each kind of failure: a refused name changes nothing, a picture that can't be read
 * changes only the current-image records, and a desktop failure surfaces after all is stored.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/RegionalFormats.h"
#include "support/Pictures.h"
#include "support/RecordingDesktop.h"
#include "support/TempHome.h"
#include "wallpaper/ApplyWallpaper.h"

namespace drivane {
namespace {

class FixedClock : public Clock {
public:
    QDateTime Now() const override { return now; }
    // Five past midnight, where a 12-hour format has to print hour 0 as 12, giving "12:05 AM".
    QDateTime now{QDate(2024, 12, 14), QTime(0, 5, 0)};
};

// Plays both the desktop and the ApplyTarget, so one object holds all that an apply reports.
class Recorder : public test::RecordingDesktop, public ApplyTarget {
public:
    void SetImageLabels(const QString& current, const QString& previous) override {
        labels = {current, previous};
    }
    void SetTimeLabel(const QString& text) override { timeLabel = text; }
    void SetLastChangeTime(TDateTime value) override { lastChange = value; }

    std::pair<QString, QString> labels;
    QString timeLabel;
    // Starts at a value that the clock's time doesn't convert to, so a missing SetLastChangeTime
    // call is noticed.
    TDateTime lastChange = -1;
};

// GoogleTest builds a new fixture for each test, so settings, clock and recorded calls never carry
// over from one test to another.
class ApplyWallpaperTest : public ::testing::Test {
protected:
    void Apply(const std::string& path) { ApplyWallpaper(path, target, {target, target, clock}); }
    std::string Key(const char* key) {
        // The fallback differs from the "N/A." that a first apply stores in LASTFILE, so an absent
        // key can't pass for a stored one.
        return IniFile(paths::SettingsFilePath()).ReadString("DRIVANE", key, "<none>");
    }
    std::string Picture(const char* name, int width, int height, Qt::GlobalColor colour) {
        const std::string path = home.file(name);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and don't
        // compile in a function that returns a string.
        EXPECT_TRUE(test::WritePicture(path, width, height, colour));
        return path;
    }
    test::TempHome home;
    FixedClock clock;
    Recorder target;
};

TEST_F(ApplyWallpaperTest, FirstApplyConvertsAndRecordsEverything) {
    const std::string photo = Picture("pics/PHOTO.JPG", 640, 480, Qt::red);
    Apply(photo);

    const QImage bitmap(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP");
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), QSize(640, 480));
    // The bit depth of a BMP is a little-endian 16-bit number 14 bytes into the info header, which
    // follows the 14-byte file header: 14 + 14 = 28. The explicit length 2 keeps the zero byte in
    // the expected string.
    EXPECT_EQ(test::ReadBytes(paths::ConvertedBitmapPath()).substr(28, 2),
              std::string("\x18\x00", 2));  // 24 bits
    EXPECT_EQ(Key("ACTUALFILE"), photo);
    EXPECT_EQ(Key("LASTFILE"), "N/A.");
    EXPECT_EQ(target.labels, std::make_pair(QString::fromStdString(photo), QStringLiteral("N/A.")));
    // TILE and STRETCH absent: not tiled, stretched.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"file " + paths::ConvertedBitmapPath(), "tile 0",
                                                      "stretch 1", "refresh", "active set"}));
    EXPECT_EQ(target.lastChange, DateTimeFromQDateTime(clock.now));
    EXPECT_TRUE(target.timeLabel.endsWith("12:05 AM")) << target.timeLabel.toStdString();
    EXPECT_EQ(Key("LASTCHANGED"), RegionalFormats::System().FormatDateTime(DateTimeFromQDateTime(clock.now)));

    // Half past noon is the other 12-hour edge: the hour stays 12 but the suffix must become PM.
    clock.now.setTime(QTime(12, 30));
    Apply(photo);  // the same picture again
    // The earlier ACTUALFILE moves to LASTFILE even when the new picture is the same one, so
    // "N/A." gives way to the photo's path.
    EXPECT_EQ(Key("LASTFILE"), photo);
    EXPECT_TRUE(target.timeLabel.endsWith("12:30 PM"));
}

TEST_F(ApplyWallpaperTest, EveryNameOfAJpegPictureIsTakenAsOne) {
    for (const char* name : {"pics/a.jpeg", "pics/b.JFIF", "pics/c.Jpe"}) {
        Apply(Picture(name, 6, 4, Qt::red));
        const QImage bitmap(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP");
        EXPECT_EQ(bitmap.size(), QSize(6, 4)) << name;
        // JPEG is lossy, so red is only expected to be strong, not exactly 255.
        EXPECT_GT(qRed(bitmap.pixel(3, 2)), 200) << name;
        EXPECT_EQ(Key("ACTUALFILE"), home.file(name));
    }
}

TEST_F(ApplyWallpaperTest, DesktopThatShowsNothingIsReportedAfterEveryOtherStep) {
    const std::string photo = Picture("pics/a.bmp", 8, 8, Qt::blue);
    target.failure = "Cannot show the wallpaper on this desktop (wlroots): swaybg is not installed";
    try {
        Apply(photo);
        ADD_FAILURE() << "no error report";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot show the wallpaper on this desktop (wlroots): swaybg is not installed");
    }
    EXPECT_EQ(Key("ACTUALFILE"), photo);
    EXPECT_EQ(Key("LASTCHANGED"), RegionalFormats::System().FormatDateTime(DateTimeFromQDateTime(clock.now)));
    EXPECT_FALSE(QImage(QString::fromStdString(paths::ConvertedBitmapPath()), "BMP").isNull());
    // The refresh and the Active Desktop step still run; the exception leaves ApplyWallpaper only
    // after them.
    EXPECT_EQ(target.calls.back(), "active set");
    EXPECT_NO_THROW(Apply(photo)) << "reported once";
}

TEST_F(ApplyWallpaperTest, UnrecognisedTypeIsRefusedBeforeAnythingIsWritten) {
    const std::string bmp = Picture("pics/a.bmp", 8, 8, Qt::blue);
    Apply(bmp);
    const std::string bitmapBefore = test::ReadBytes(paths::ConvertedBitmapPath());
    // Drops the calls of the successful apply, so the empty list expected at the end speaks for
    // the refused names alone.
    target.calls.clear();
    // A name with a line break could never be recorded in the settings file.
    for (const std::string& name :
         {home.file("pics/a.tiff"), home.file("pics/a.jpg2"), home.file("pics/noext"),
          home.file("pics.d/file"), home.file("pics/two\nlines.jpg"), home.file("pics/return\r.bmp")}) {
        // The file exists, so the refusal has to come from its name. In "pics.d/file" the only dot
        // belongs to the directory and must not count as an extension, while the two names with
        // line breaks end in accepted extensions and fail for the break alone.
        test::WriteBytes(name, "whatever");
        try {
            Apply(name);
            ADD_FAILURE() << name << " was accepted";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(Key("ACTUALFILE"), bmp);
    EXPECT_EQ(test::ReadBytes(paths::ConvertedBitmapPath()), bitmapBefore);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(ApplyWallpaperTest, DamagedPictureKeepsThePreviousWallpaper) {
    const std::string good = Picture("pics/good.bmp", 4, 4, Qt::green);
    Apply(good);
    const std::string bitmapBefore = test::ReadBytes(paths::ConvertedBitmapPath());
    const std::string lastChanged = Key("LASTCHANGED");
    target.calls.clear();
    const TDateTime stamped = target.lastChange;
    const QString timeLabel = target.timeLabel;
    // An hour later, so a time stamp written by a failed apply would differ from the saved one.
    clock.now = clock.now.addSecs(3600);

    const std::string damaged = home.file("pics/damaged.jpg");
    // Opens with the JPEG signature but holds no image data, so the name and first bytes look
    // right and only decoding can fail. The space after \xE0 also ends the hex escape.
    test::WriteBytes(damaged, "\xFF\xD8\xFF\xE0 not really a picture");
    // Two ways to fail after the name has been accepted: content that can't be decoded and a file
    // that isn't there.
    for (const std::string& bad : {damaged, home.file("pics/missing.bmp")}) {
        EXPECT_THROW(Apply(bad), Exception) << bad;
        // The current-image keys and labels were written before the conversion and stay.
        EXPECT_EQ(Key("ACTUALFILE"), bad);
        EXPECT_EQ(target.labels.first, QString::fromStdString(bad));
        // The wallpaper and the time of the last change are untouched.
        EXPECT_EQ(test::ReadBytes(paths::ConvertedBitmapPath()), bitmapBefore);
        EXPECT_EQ(Key("LASTCHANGED"), lastChanged);
        EXPECT_EQ(target.lastChange, stamped);
        EXPECT_EQ(target.timeLabel, timeLabel);
        EXPECT_TRUE(target.calls.empty());
    }
    // Counts the entries beside the converted bitmap; the bitmap itself is the one expected.
    const auto leftovers =
        std::distance(std::filesystem::directory_iterator(
                          std::filesystem::path(paths::ConvertedBitmapPath()).parent_path()),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(leftovers, 1) << "no temporary bitmaps left behind";
}

TEST_F(ApplyWallpaperTest, UnwritableSettingsStopTheChangeWithTheirMessage) {
    const std::string photo = Picture("pics/a.bmp", 4, 4, Qt::blue);
    // An empty file takes the place of the settings directory, so no settings file can be created
    // beneath it.
    test::WriteBytes(paths::ConfigDirectory(), "");
    try {
        Apply(photo);
        FAIL() << "no error";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + paths::SettingsFilePath());
    }
    // The settings are written before the desktop is touched, so a failure there leaves the shown
    // wallpaper alone.
    EXPECT_TRUE(target.calls.empty());
}

}  // namespace
}  // namespace drivane
