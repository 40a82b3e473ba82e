/*
 * Checks how separate wallpapers are chosen, converted and recorded for several monitors, and how
 * the set before is brought back. The fixture joins a temporary home, a desktop that records what
 * it is told, and a target that keeps the two image labels. Tests write real pictures and
 * settings, run a change, then read back the settings, a pixel of the converted bitmaps and the
 * recorded calls. State carries over through those files, so within a test each change starts from
 * what the one before recorded.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "support/Pictures.h"
#include "support/RecordingDesktop.h"
#include "support/TempHome.h"
#include "wallpaper/MonitorChange.h"

namespace drivane {
namespace {

// Serves as both the label target and the clock, so tests pass it beside Services() and again
// inside it. The fixed time keeps a run independent of the real clock.
class NoClockTarget : public ApplyTarget, public Clock {
public:
    void SetImageLabels(const QString& current, const QString& previous) override {
        // Holds just the latest pair: a second call replaces the first.
        labels = {current, previous};
    }
    void SetTimeLabel(const QString&) override {}
    void SetLastChangeTime(TDateTime) override {}
    QDateTime Now() const override { return QDateTime(QDate(2025, 1, 2), QTime(3, 4)); }
    std::pair<QString, QString> labels;
};

class MonitorChangeTest : public ::testing::Test {
protected:
    std::string Picture(const std::string& name, int width, int height, Qt::GlobalColor colour) {
        const std::string path = home.file("pics/" + name);
        EXPECT_TRUE(test::WritePicture(path, width, height, colour));
        return path;
    }
    ApplyServices Services() { return {desktop, desktop, target}; }
    std::string Read(std::string_view section, const std::string& key) {
        return IniFile(paths::SettingsFilePath()).ReadString(section, key, "<none>");
    }
    static QRgb Centre(const std::string& bitmap) {
        // The mask drops the alpha byte, so opaque red 0xffff0000 compares as 0xff0000. An
        // unreadable bitmap gives 0, which is black; no test picture is black, so a failed load
        // cannot match an expected colour.
        const QImage image(QString::fromStdString(bitmap), "BMP");
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0xffffff;
    }

    test::TempHome home;
    test::RecordingDesktop desktop;
    NoClockTarget target;
    // A landscape monitor at the origin, a portrait one, and one left of the origin whose name
    // holds backslashes, which must survive both as a settings key and in a bitmap's file name.
    const std::vector<Monitor> monitors = {{"DP-1", QRect(0, 0, 1920, 1080)},
                                           {"HDMI-1", QRect(1920, 0, 1080, 1920)},
                                           {"\\\\.\\DISPLAY3", QRect(-1280, 0, 1280, 1024)}};
};

TEST_F(MonitorChangeTest, OnlyTheOptionWithSeveralMonitorsGivesEachItsOwn) {
    // With one monitor the option is on and still gives an empty list.
    const std::vector<Monitor> one(monitors.begin(), monitors.begin() + 1);
    const struct {
        const char* settings;
        std::vector<Monitor> session;
        std::size_t own;
    } cases[] = {
        {"", monitors, 0},  // an older settings file
        {"[DRIVANE]\nPERMONITOR=0\n", monitors, 0},
        {"[DRIVANE]\nPERMONITOR=1\n", one, 0},
        {"[DRIVANE]\nPERMONITOR=1\n", monitors, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        test::WriteBytes(paths::SettingsFilePath(), c.settings);
        IniFile settings(paths::SettingsFilePath());
        EXPECT_EQ(MonitorsOfOwnPicture(settings, c.session).size(), c.own);
    }
}

TEST_F(MonitorChangeTest, MirroredMonitorsCountOnce) {
    const std::vector<Monitor> listed = {{"A", QRect(0, 0, 800, 600)},
                                         {"B", QRect(0, 0, 800, 600)},
                                         {"C", QRect(800, 0, 800, 600)},
                                         {"D", QRect(0, 0, 0, 0)}};
    // B covers the same area as A, so the first listed stays; D has no area and drops out. The
    // order of the rest is kept.
    EXPECT_EQ(DistinctMonitors(listed), (std::vector<Monitor>{listed[0], listed[2]}));
}

// Each monitor gets a picture of its shape, other than the one it showed, converted into its own bitmap;
// the primary's is recorded as the single picture always was, the others by monitor name.
TEST_F(MonitorChangeTest, EachMonitorGetsItsOwnPictureAndBitmap) {
    const std::string wideRed = Picture("wide-red.bmp", 64, 36, Qt::red);
    const std::string wideBlue = Picture("wide-blue.bmp", 64, 36, Qt::blue);
    const std::string wideGreen = Picture("wide-green.bmp", 64, 36, Qt::green);
    const std::string tall = Picture("tall.bmp", 36, 64, Qt::yellow);
    // Red is on the primary and blue on the third monitor before the change; HDMI-1 has no entry
    // yet.
    test::WriteBytes(paths::SettingsFilePath(),
                     "[DRIVANE]\nACTUALFILE=" + wideRed + "\n[MONITORS]\n\\\\.\\DISPLAY3=" + wideBlue + "\n");
    const std::vector<std::string> candidates = {wideRed, wideBlue, wideGreen, tall};
    // The seed fixes the generator, but the standard leaves the distribution's results to the
    // library, so the checks below accept each valid outcome: blue with red, blue with green, or
    // green with red for the primary and the third.
    std::mt19937 generator(7);
    ASSERT_TRUE(ChangeOnEachMonitor(
        monitors, candidates, {{home.file("pics"), false}}, false,
        [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator); }, target, Services()));

    // The primary cannot keep red nor the third monitor blue; the portrait one takes the portrait picture;
    // no picture shows twice.
    const std::string primary = Read("DRIVANE", "ACTUALFILE");
    const std::string third = Read("MONITORS", "\\\\.\\DISPLAY3");
    EXPECT_TRUE(primary == wideBlue || primary == wideGreen) << primary;
    EXPECT_TRUE(third == wideRed || third == wideGreen) << third;
    EXPECT_NE(primary, third);
    EXPECT_EQ(Read("MONITORS", "HDMI-1"), tall);
    EXPECT_EQ(Read("DRIVANE", "LASTFILE"), wideRed);
    // The labels follow the primary alone: its new picture, then the red one it showed before.
    EXPECT_EQ(target.labels,
              std::make_pair(QString::fromStdString(primary), QString::fromStdString(wideRed)));

    const std::map<std::string, QRgb> colours = {
        {wideRed, 0xff0000u}, {wideBlue, 0x0000ffu}, {wideGreen, 0x00ff00u}, {tall, 0xffff00u}};
    const std::string bitmaps[] = {paths::ConvertedBitmapPath(), paths::MonitorBitmapPath("HDMI-1"),
                                   paths::MonitorBitmapPath("\\\\.\\DISPLAY3")};
    // Each source is a single colour, so the centre pixel tells which picture a bitmap was made
    // from, whatever scaling took place.
    EXPECT_EQ(Centre(bitmaps[0]), colours.at(primary));
    EXPECT_EQ(Centre(bitmaps[1]), colours.at(tall));
    EXPECT_EQ(Centre(bitmaps[2]), colours.at(third));
    // The backslashes in the name must not lead into another folder.
    EXPECT_EQ(std::filesystem::path(bitmaps[2]).parent_path(),
              std::filesystem::path(paths::ConvertedBitmapPath()).parent_path());
    // Stops here on a wrong count, since the loop indexes three entries.
    ASSERT_EQ(desktop.monitors.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(desktop.monitors[i].name, monitors[i].name);
        EXPECT_EQ(desktop.monitors[i].area, monitors[i].area);
        EXPECT_EQ(desktop.monitors[i].bitmap, bitmaps[i]);
    }
    EXPECT_EQ(desktop.calls.front(), "file " + paths::ConvertedBitmapPath());
    EXPECT_EQ(desktop.calls.back(), "active set");
}

// A picture that cannot be converted leaves its monitor as it was and gives the message a single change
// gives; the other monitors change all the same.
TEST_F(MonitorChangeTest, APictureThatFailsLeavesItsMonitorAlone) {
    const std::string first = Picture("a.bmp", 64, 36, Qt::red);
    const std::string second = Picture("b.bmp", 64, 36, Qt::blue);
    const std::vector<Monitor> pair = {monitors[0], {"DP-2", QRect(1920, 0, 1920, 1080)}};
    // Gives both monitors a picture and a bitmap, so there is an old state for the failure to
    // leave in place.
    ApplyMonitorWallpapers({{pair[0], first}, {pair[1], second}}, target, Services());
    ASSERT_EQ(Read("MONITORS", "DP-2"), second);

    const std::string damaged = home.file("pics/damaged.jpg");
    test::WriteBytes(damaged, "not a picture at all");
    const std::string third = Picture("c.bmp", 64, 36, Qt::green);
    // Takes the message from a single change instead of spelling it out, so the two ways are held
    // to the same text. It stays empty if nothing is thrown, and the assertion below then ends the
    // test.
    std::string single;
    try {
        ApplyWallpaper(damaged, target, Services());
    } catch (const std::exception& error) {
        single = error.what();
    }
    ASSERT_FALSE(single.empty());
    // The single change above recorded its picture: start again from the first pair.
    ApplyMonitorWallpapers({{pair[0], first}, {pair[1], second}}, target, Services());
    // Drops the records of the earlier changes, so the count below belongs to the failing change
    // alone.
    desktop.monitors.clear();
    try {
        ApplyMonitorWallpapers({{pair[0], third}, {pair[1], damaged}}, target, Services());
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(), single);
    }
    // The error reaches the caller, yet the first monitor's new picture is recorded and converted.
    EXPECT_EQ(Read("DRIVANE", "ACTUALFILE"), third);
    EXPECT_EQ(Read("MONITORS", "DP-2"), second);
    EXPECT_EQ(Centre(paths::ConvertedBitmapPath()), 0x00ff00u);
    EXPECT_EQ(Centre(paths::MonitorBitmapPath("DP-2")), 0x0000ffu) << "the old picture stays";
    ASSERT_EQ(desktop.monitors.size(), 2u) << "the monitor shows its old bitmap";
    EXPECT_EQ(desktop.monitors[1].bitmap, paths::MonitorBitmapPath("DP-2"));
}

// "Previous Wallpaper" brings the set before back, and a second time the set after; a monitor that had no
// picture before keeps the one it has.
TEST_F(MonitorChangeTest, PreviousBringsBackTheSetBefore) {
    // NEW is left out of the first set below, so it has no earlier picture to go back to.
    const std::vector<Monitor> three = {monitors[0], monitors[1], {"NEW", QRect(3000, 0, 800, 600)}};
    EXPECT_FALSE(PreviousOnEachMonitor(three, target, Services())) << "nothing before";
    const std::string a = Picture("a.bmp", 64, 36, Qt::red);
    const std::string b = Picture("b.bmp", 36, 64, Qt::green);
    const std::string c = Picture("c.bmp", 64, 36, Qt::blue);
    const std::string d = Picture("d.bmp", 36, 64, Qt::yellow);
    const std::string e = Picture("e.bmp", 64, 36, Qt::white);
    ApplyMonitorWallpapers({{three[0], a}, {three[1], b}}, target, Services());
    ApplyMonitorWallpapers({{three[0], c}, {three[1], d}, {three[2], e}}, target, Services());

    // Reads the settings at each call, in the order of the monitors in three.
    const auto shown = [&] {
        return std::vector<std::string>{Read("DRIVANE", "ACTUALFILE"), Read("MONITORS", "HDMI-1"),
                                        Read("MONITORS", "NEW")};
    };
    ASSERT_TRUE(PreviousOnEachMonitor(three, target, Services()));
    EXPECT_EQ(shown(), (std::vector<std::string>{a, b, e}));
    // Green is b's colour: going back converts the picture again as well as changing the settings.
    EXPECT_EQ(Centre(paths::MonitorBitmapPath("HDMI-1")), 0x00ff00u);
    // The first step back made c and d the previous pictures, so this one returns to them; e stays
    // throughout.
    ASSERT_TRUE(PreviousOnEachMonitor(three, target, Services()));
    EXPECT_EQ(shown(), (std::vector<std::string>{c, d, e}));
}

TEST(MonitorBitmapPathTest, AnyNameGivesItsOwnSafeFileBesideTheBitmap) {
    test::TempHome home;
    const std::string folder = std::filesystem::path(paths::ConvertedBitmapPath()).parent_path().string();
    // The names include path separators, a climb to parent folders, an empty name and a non-ASCII
    // letter. "a/b" and "a_2Fb" would meet in one file if a slash became _2F while a plain
    // underscore was kept.
    const std::string names[] = {"HDMI-1", "hdmi-1", "\\\\.\\DISPLAY1", "../../etc", "a/b", "a_2Fb", "", "é"};
    std::vector<std::string> made;
    for (const std::string& name : names) {
        const std::string path = paths::MonitorBitmapPath(name);
        const std::filesystem::path file(path);
        EXPECT_EQ(file.parent_path().string(), folder) << name;
        EXPECT_EQ(file.extension(), ".bmp") << name;
        EXPECT_EQ(file.filename().string().find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._"),
                  std::string::npos)
            << path;
        EXPECT_NE(path, paths::ConvertedBitmapPath());
        made.push_back(path);
    }
    // Sorting puts equal paths side by side, where adjacent_find detects them.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end()) << "two names share a file";
}

}  // namespace
}  // namespace drivane
