/*
 * Checks the functions that turn picture paths and a placement into what each desktop is given:
 * file URLs, Plasma scripts, Xfce setting folders, mode names and helper command lines. Only the
 * returned values are compared; no desktop is contacted and no helper is started. A path for
 * Plasma passes through two stages, percent-encoding by FileUrl and then quoting as a JavaScript
 * literal inside the script, and each stage is tested alone before the scripts that combine them.
 * Many inputs hold quotes, spaces or shell characters, because such a name must stay plain data in
 * whatever is built from it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wallpaper/desktop/DesktopCommands.h"

namespace drivane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

TEST(FileUrl, PercentEncodesWhatAUrlWouldReadOtherwise) {
    // Encoding works on bytes, not characters: é is the two bytes C3 A9 and becomes %C3%A9, and a
    // byte that is not valid UTF-8 is encoded the same way. Slashes stay as separators. A path
    // that is not absolute gives an empty string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/pics/my wall #1.bmp", "file:///pics/my%20wall%20%231.bmp"},
        {"/a/\xc3\xa9?b%c.bmp", "file:///a/%C3%A9%3Fb%25c.bmp"},
        {"/a/back\\slash \"q\".bmp", "file:///a/back%5Cslash%20%22q%22.bmp"},
        {"/a/\xff\n.bmp", "file:///a/%FF%0A.bmp"},  // not UTF-8, and a line break
        {"relative.bmp", ""},
    };
    for (const auto& [path, url] : cases) {
        EXPECT_EQ(FileUrl(path), url) << path;
    }
}

TEST(JavaScriptStringLiteral, EscapesEverythingThatCouldEndTheLiteralOrTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", R"("plain")"},
        {R"(a'b"c\d)", R"("a\'b\"c\\d")"},
        {"\"); desktops()[0].remove(); (\"", R"("\"); desktops()[0].remove(); (\"")"},
        {"line\nfeed\r\t\x01\x7f", R"("line\u000afeed\u000d\u0009\u0001\u007f")"},
        {"sep\xe2\x80\xa8par\xe2\x80\xa9", R"("sep\u2028par\u2029")"},
        {"\xc3\xa9\xe2\x80\xa6", "\"\xc3\xa9\xe2\x80\xa6\""},  // other non-ASCII stays as it is
    };
    for (const auto& [text, literal] : cases) {
        EXPECT_EQ(JavaScriptStringLiteral(text), literal) << text;
    }
}

TEST(PlasmaWallpaperScript, SetsImageAndFillModeOnEveryDesktop) {
    // The apostrophe passes through FileUrl unchanged, so it is the literal's quoting that has to
    // deal with it: the script below holds \' next to the %20 and %23 of the URL.
    const std::string url = FileUrl("/pics/it's #1.bmp");
    // The closing bracket is part of the expected text, so that a mode of 3 cannot be matched by a
    // longer number starting with 3.
    const struct {
        WallpaperPlacement placement;
        const char* fillMode;
    } cases[] = {{WallpaperPlacement::Tile, "'FillMode', 3)"},
                 {WallpaperPlacement::Stretch, "'FillMode', 0)"},
                 {WallpaperPlacement::Centre, "'FillMode', 6)"}};
    for (const auto& c : cases) {
        const std::string script = PlasmaWallpaperScript(url, c.placement);
        EXPECT_THAT(script, HasSubstr("desktops()"));
        EXPECT_THAT(script, HasSubstr("d.wallpaperPlugin = 'org.kde.image'"));
        EXPECT_THAT(script, HasSubstr("d.writeConfig('Image', \"file:///pics/it\\'s%20%231.bmp\")"));
        EXPECT_THAT(script, HasSubstr(c.fillMode));
    }
}

TEST(PlasmaMonitorWallpaperScript, MatchesEachScreenByPlaceWithTheUrlsAsLiteralsOnly) {
    // The second URL skips FileUrl on purpose: its raw quotes would close the string and run the
    // rest as code if the script relied on percent-encoding alone. Its screen lies left of the
    // primary, which also checks that a negative x is written as it is.
    const std::vector<PlasmaMonitorPicture> pictures = {
        {QRect(0, 0, 1280, 800), FileUrl("/pics/primary.bmp")},
        {QRect(-768, 100, 768, 1024), "file:///pics/x\"]; desktops()[0].remove(); [\".bmp"}};
    const std::string script = PlasmaMonitorWallpaperScript(pictures, WallpaperPlacement::Fit);
    EXPECT_THAT(script, HasSubstr("[0, 0, 1280, 800, \"file:///pics/primary.bmp\"]"));
    EXPECT_THAT(
        script,
        HasSubstr("[-768, 100, 768, 1024, \"file:///pics/x\\\"]; desktops()[0].remove(); [\\\".bmp\"]"));
    EXPECT_THAT(script, HasSubstr("screenGeometry(d.screen)"));
    EXPECT_THAT(script, HasSubstr("d.writeConfig('FillMode', 1)"));
}

TEST(XfceMonitorFolders, EachMonitorsOwnFoldersAndTheRestThePrimarys) {
    // DP-1 is a prefix of DP-10, so monitor names have to be compared whole. HDMI-1 has two
    // properties in one workspace but must yield a single folder.
    const std::vector<std::string> properties = {
        "/backdrop/screen0/monitorDP-1/workspace0/last-image",
        "/backdrop/screen0/monitorDP-1/workspace1/last-image",
        "/backdrop/screen0/monitorDP-10/workspace0/last-image",  // a monitor not in the change
        "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
        "/backdrop/screen0/monitorHDMI-1/workspace0/image-style",
    };
    // The explicit std::string is needed because a string literal and a const char* cannot be
    // added.
    const auto folder = [](const char* monitor, int workspace) {
        return "/backdrop/screen0/monitor" + std::string(monitor) + "/workspace" + std::to_string(workspace) +
               "/";
    };
    // The number in each expected entry is an index into `monitors`. With {"HDMI-1", "DP-1"},
    // DP-1's folders get 1, while DP-10, which is not listed, falls back to 0, the primary. The
    // matcher checks the order too: folders with existing keys come first, then those of monitors
    // without any.
    const struct {
        std::vector<std::string> monitors;
        std::vector<XfceMonitorFolder> expected;
    } cases[] = {
        // The primary second on the desktop: the order of the change counts, not that of the keys.
        {{"HDMI-1", "DP-1"},
         {{folder("DP-1", 0), 1}, {folder("DP-1", 1), 1}, {folder("DP-10", 0), 0}, {folder("HDMI-1", 0), 0}}},
        // A monitor plugged in since xfdesktop started has no keys yet; xfdesktop drops white space.
        {{"DP-1", "HDMI-1", "DVI I 1"},
         {{folder("DP-1", 0), 0},
          {folder("DP-1", 1), 0},
          {folder("DP-10", 0), 0},
          {folder("HDMI-1", 0), 1},
          {folder("DVII1", 0), 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(XfceMonitorFolders(properties, c.monitors), ElementsAreArray(c.expected));
    }
    // Before xfdesktop ever ran: workspace 0 of each monitor.
    EXPECT_THAT(
        XfceMonitorFolders({}, {"DP-1", "HDMI-1"}),
        ElementsAre(XfceMonitorFolder{folder("DP-1", 0), 0}, XfceMonitorFolder{folder("HDMI-1", 0), 1}));
}

TEST(XfceBackdropFolders, WritesEveryExistingWorkspaceElseWorkspaceZeroOfEachMonitor) {
    // Several properties of one workspace collapse into one folder, and keys without a workspace
    // part yield none.
    const std::vector<std::string> properties = {
        "/backdrop/screen0/monitoreDP-1/workspace0/last-image",
        "/backdrop/screen0/monitoreDP-1/workspace0/image-style",
        "/backdrop/screen0/monitoreDP-1/workspace3/last-image",
        "/backdrop/screen0/monitorHDMI-A-1/workspace0/last-image",
        "/backdrop/screen0/monitorHDMI-A-1/workspace0/color-style",
        "/backdrop/single-workspace-mode",
        "/backdrop/screen0/monitor0/image-path",  // an old key, migrated by xfdesktop itself
    };
    // Once workspace folders exist the monitor names have no effect, hence "ignored". The result
    // is in byte order, not input order: the capital H of HDMI sorts before the small e of eDP.
    EXPECT_THAT(XfceBackdropFolders(properties, {"ignored"}),
                ElementsAre("/backdrop/screen0/monitorHDMI-A-1/workspace0/",
                            "/backdrop/screen0/monitoreDP-1/workspace0/",
                            "/backdrop/screen0/monitoreDP-1/workspace3/"));
    // A property that names no workspace does not count as an existing folder, so the monitor
    // names are used here.
    EXPECT_THAT(XfceBackdropFolders({"/backdrop/single-workspace-mode"}, {"eDP-1", "screen"}),
                ElementsAre("/backdrop/screen0/monitoreDP-1/workspace0/",
                            "/backdrop/screen0/monitorscreen/workspace0/"));
    // With neither folders nor monitors there is nothing to write to, and the list is empty.
    EXPECT_TRUE(XfceBackdropFolders({}, {}).empty());
}

TEST(DesktopModes, EachDesktopNamesThePlacementsItsOwnWay) {
    const WallpaperPlacement placements[] = {WallpaperPlacement::Tile, WallpaperPlacement::Stretch,
                                             WallpaperPlacement::Centre, WallpaperPlacement::Fill,
                                             WallpaperPlacement::Fit};
    // These arrays run parallel to `placements`: entry i of each belongs to placement i. A
    // placement added above needs an entry in each array and a higher loop limit. Fill is where
    // the three helpers differ: zoom, crop and fill.
    const int xfce[] = {2, 3, 1, 5, 4};
    const int plasma[] = {3, 0, 6, 2, 1};
    const char* pcmanfmQt[] = {"tile", "stretch", "center", "zoom", "fit"};
    const char* pcmanfm[] = {"tile", "stretch", "center", "crop", "fit"};
    const char* swaybg[] = {"tile", "stretch", "center", "fill", "fit"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(XfceImageStyle(placements[i]), xfce[i]);
        EXPECT_EQ(PlasmaFillMode(placements[i]), plasma[i]);
        // EXPECT_STREQ compares the text; EXPECT_EQ on two const char* would compare addresses.
        EXPECT_STREQ(PcmanfmQtMode(placements[i]), pcmanfmQt[i]);
        EXPECT_STREQ(PcmanfmMode(placements[i]), pcmanfm[i]);
        EXPECT_STREQ(SwaybgMode(placements[i]), swaybg[i]);
    }
}

TEST(PcmanfmQtTakesZoom, From1Point4OnAndWhenTheVersionIsUnreadable) {
    // Version parts are compared as numbers, major first: 1.10.1 passes because 10 is more than 4,
    // though as text it would sort before 1.4. 0.17.0 fails in spite of its 17. The version need
    // not be on the first line, since a Qt warning can precede it.
    const std::pair<const char*, bool> cases[] = {
        {"pcmanfm-qt 1.2.1\n", false},
        {"QStandardPaths: XDG_RUNTIME_DIR not set\npcmanfm-qt 1.3.0\n", false},
        {"pcmanfm-qt 0.17.0\n", false},
        {"pcmanfm-qt 1.4.0\n", true},
        {"pcmanfm-qt 2.0.0\n", true},
        {"pcmanfm-qt 1.10.1\n", true},
        {"", true},
        {"pcmanfm-qt x\n", true},
    };
    for (const auto& [output, takes] : cases) {
        EXPECT_EQ(PcmanfmQtTakesZoom(output), takes) << output;
    }
}

TEST(HelperCommandLines, CarryThePathAsOneArgumentWhateverItHolds) {
    // The name holds a command substitution, a wildcard, a quote and a semicolon. It has to come
    // back as one list element with nothing added or escaped.
    const std::string path = "/pics/$(touch x) *'; rm -rf ~.bmp";
    EXPECT_THAT(
        PcmanfmArguments(path, WallpaperPlacement::Stretch),
        ElementsAreArray({"pcmanfm", "--set-wallpaper", path.c_str(), "--wallpaper-mode", "stretch"}));
    // The "*" is swaybg's own name for all outputs and is passed to it literally.
    EXPECT_THAT(SwaybgArguments(path, WallpaperPlacement::Tile),
                ElementsAreArray({"swaybg", "-o", "*", "-i", path.c_str(), "-m", "tile"}));
    // Centred, the surround gets a colour: left transparent, the compositor's own grey would show.
    EXPECT_THAT(SwaybgArguments(path, WallpaperPlacement::Centre),
                ElementsAreArray({"swaybg", "-o", "*", "-i", path.c_str(), "-m", "center", "-c", "#000000"}));
    // So do a fitted picture's bars.
    EXPECT_THAT(SwaybgArguments(path, WallpaperPlacement::Fit),
                ElementsAreArray({"swaybg", "-o", "*", "-i", path.c_str(), "-m", "fit", "-c", "#000000"}));
}

TEST(HelperCommandLines, SwaybgGivesEachOutputItsOwnPicture) {
    const std::vector<SwaybgOutput> outputs = {{"HDMI-A-1", "/a b.bmp"}, {"DP-1", "/$(x).bmp"}};
    // swaybg applies options to the output named before them, so the mode is repeated after each
    // -o and the groups keep the order of `outputs`.
    EXPECT_THAT(SwaybgArguments(outputs, WallpaperPlacement::Stretch),
                ElementsAreArray({"swaybg", "-o", "HDMI-A-1", "-i", "/a b.bmp", "-m", "stretch", "-o", "DP-1",
                                  "-i", "/$(x).bmp", "-m", "stretch"}));
    // The same holds for the colour: given once at the end, it would reach DP-1 but not HDMI-A-1.
    EXPECT_THAT(SwaybgArguments(outputs, WallpaperPlacement::Fit),
                ElementsAreArray({"swaybg", "-o", "HDMI-A-1", "-i", "/a b.bmp", "-m", "fit", "-c", "#000000",
                                  "-o", "DP-1", "-i", "/$(x).bmp", "-m", "fit", "-c", "#000000"}));
}

}  // namespace
}  // namespace drivane
