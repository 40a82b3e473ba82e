/*
 * Exercises the text file that keeps the three desktop wallpaper values, through the setters that
 * write it and the store that reads it back. Each test first makes its own TempHome, then changes
 * values through MakeLinuxDesktopWallpaper and looks at the file either as raw bytes or through a
 * new WallpaperStore. The later tests put something in the way of the file or its folder and
 * compare the text of the ERegistryException that each setter throws.
 */
#include "wallpaper/desktop/WallpaperStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "DesktopSession.h"
#include "platform/Paths.h"
#include "support/TempHome.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::TempHome;
using test::WriteBytes;

// A function rather than a constant, so that the folder is looked up after the test has made its
// temporary home.
std::string StorePath() {
    return paths::ConfigDirectory() + "/desktop-wallpaper";
}

TEST(WallpaperStore, KeepsTheThreeValuesAsWritten) {
    TempHome home;
    const std::string bitmap = home.file("Pictures/A.BMP");
    WriteBytes(bitmap, "BM");
    const auto wallpaper = MakeLinuxDesktopWallpaper();

    ASSERT_TRUE(wallpaper->SetWallpaperFile(bitmap));
    wallpaper->SetWallpaperTile(true);
    wallpaper->SetWallpaperStretch(true, StretchMode::Exactly);
    // Tile and stretch are both stored as on: the setters do not settle which one wins, and
    // neither resets the other.
    EXPECT_EQ(ReadBytes(StorePath()), "Wallpaper=" + bitmap + "\nTileWallpaper=1\nWallpaperStyle=2\n");

    // Tiling twice keeps "1"; switching either off writes "0", never an empty value.
    wallpaper->SetWallpaperTile(true);
    wallpaper->SetWallpaperStretch(false, StretchMode::Exactly);
    // A new store reads the file itself, so the values cannot come from something the wallpaper
    // object remembers.
    WallpaperValues values = WallpaperStore(StorePath()).Read();
    EXPECT_EQ(values.wallpaper, bitmap);
    EXPECT_EQ(values.tileWallpaper, "1");
    EXPECT_EQ(values.wallpaperStyle, "0");

    wallpaper->SetWallpaperTile(false);
    values = WallpaperStore(StorePath()).Read();
    EXPECT_EQ(values.tileWallpaper, "0");
    EXPECT_EQ(values.wallpaperStyle, "0");
    EXPECT_EQ(values.wallpaper, bitmap);

    // Fill and fit are stored as the style numbers Windows gives them; not stretched, the mode is not kept.
    for (const auto& [mode, style] : {std::pair{StretchMode::Fill, "10"}, std::pair{StretchMode::Fit, "6"}}) {
        wallpaper->SetWallpaperStretch(true, mode);
        EXPECT_EQ(WallpaperStore(StorePath()).Read().wallpaperStyle, style);
        wallpaper->SetWallpaperStretch(false, mode);
        EXPECT_EQ(WallpaperStore(StorePath()).Read().wallpaperStyle, "0");
    }
}

TEST(WallpaperStore, AnyPathFitsOnOneLineAndOtherLinesSurvive) {
    TempHome home;
    // A backslash, a line break followed by what would look like a line of its own, and a byte
    // that is not valid UTF-8.
    const std::string odd = home.file("we\\ird\nname=x \xff.bmp");
    const test::RemovedAtEnd cleanup(odd);
    WriteBytes(StorePath(), "Other=kept \\\\ as is\n");
    WriteBytes(odd, "BM");

    ASSERT_TRUE(MakeLinuxDesktopWallpaper()->SetWallpaperFile(odd));
    EXPECT_EQ(WallpaperStore(StorePath()).Read().wallpaper, odd);
    const std::string text = ReadBytes(StorePath());
    // rfind from position 0 tests for a prefix: the foreign line stays first and its backslashes
    // are neither unescaped nor doubled.
    EXPECT_EQ(text.rfind("Other=kept \\\\ as is\n", 0), 0u) << text;
    // One line break for the foreign line and one for Wallpaper, so the one within the path was
    // not written raw; values that were never set get no line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

// Never set reads as empty, which differs from the "0" of a value switched off, and a missing file
// is no error.
TEST(WallpaperStore, MissingStoreReadsEmpty) {
    TempHome home;
    const WallpaperValues values = WallpaperStore(StorePath()).Read();
    EXPECT_EQ(values.wallpaper, "");
    EXPECT_EQ(values.tileWallpaper, "");
    EXPECT_EQ(values.wallpaperStyle, "");
}

struct FileCase {
    const char* name;    // the path below the temporary home handed to SetWallpaperFile
    const char* create;  // what to create there first: "file", "dir" or "" (nothing)
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and names the case with it in a failure,
// instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FileCase& c) {
    return out << '"' << c.name << "\" (" << c.create << ")";
}

class SetWallpaperFileCase : public ::testing::TestWithParam<FileCase> {};

TEST_P(SetWallpaperFileCase, StoresOnlyExistingBitmaps) {
    const FileCase& c = GetParam();
    TempHome home;
    const std::string path = home.file(c.name);
    if (std::string(c.create) == "file") {
        WriteBytes(path, "BM");
    } else if (std::string(c.create) == "dir") {
        std::filesystem::create_directories(path);
    }

    EXPECT_EQ(MakeLinuxDesktopWallpaper()->SetWallpaperFile(path), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(WallpaperStore(StorePath()).Read().wallpaper, path);
    } else {
        // Holds because every case has a fresh home: a refusal must come before the store is
        // created.
        EXPECT_FALSE(std::filesystem::exists(StorePath())) << "nothing may be stored";
    }
}

// Only the end of the name counts, in any letter case. The bare ".bmp" is accepted although
// std::filesystem gives such a name no extension, so a check built on path::extension() would fail
// here. ".bmp" in a folder's name does not help, nor does a folder that is itself named so.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetWallpaperFileCase,
    ::testing::Values(FileCase{"A.BMP", "file", true}, FileCase{"a.Bmp", "file", true},
                      FileCase{"p.q/a.bmp", "file", true}, FileCase{".bmp", "file", true},
                      FileCase{"a.bmp.jpg", "file", false}, FileCase{"a.bmpx", "file", false},
                      FileCase{"a.bm", "file", false}, FileCase{"bitmap", "file", false},
                      FileCase{"dir.bmp/file", "file", false}, FileCase{"folder.bmp", "dir", false},
                      FileCase{"missing.bmp", "", false}));

TEST(WallpaperStore, EmptyPathIsRefused) {
    TempHome home;
    EXPECT_FALSE(MakeLinuxDesktopWallpaper()->SetWallpaperFile(""));
}

// Returns the message of an ERegistryException, or a marker that equals none of the expected
// messages. An exception of another type passes through and fails the test.
template <typename Call>
std::string FailureOf(Call call) {
    try {
        call();
    } catch (const ERegistryException& error) {
        return error.what();
    }
    return "<no error>";
}

TEST(WallpaperStore, UncreatableFolderFailsToCreateTheKey) {
    TempHome home;
    const std::string bitmap = home.file("a.bmp");
    WriteBytes(bitmap, "BM");
    // A regular file where the config folder belongs: mkdir fails even for root.
    WriteBytes(paths::ConfigDirectory(), "not a folder");
    const auto wallpaper = MakeLinuxDesktopWallpaper();
    const std::string expected = "Failed to create key " + StorePath();

    // The bitmap itself is acceptable, so a false return would be wrong here: false means a
    // refused path, an exception a store that cannot be written.
    EXPECT_EQ(FailureOf([&] { wallpaper->SetWallpaperFile(bitmap); }), expected);
    EXPECT_EQ(FailureOf([&] { wallpaper->SetWallpaperTile(true); }), expected);
    EXPECT_EQ(FailureOf([&] { wallpaper->SetWallpaperStretch(false, StretchMode::Exactly); }), expected);
}

TEST(WallpaperStore, UnwritableStoreFailsToSetTheNamedValue) {
    TempHome home;
    const std::string bitmap = home.file("a.bmp");
    WriteBytes(bitmap, "BM");
    // A folder where the store file belongs can be neither read nor replaced by a file.
    std::filesystem::create_directories(StorePath());
    const auto wallpaper = MakeLinuxDesktopWallpaper();

    // The config folder exists this time, so the failure comes later than in the test above and
    // the message names the value instead of the path.
    EXPECT_EQ(FailureOf([&] { wallpaper->SetWallpaperFile(bitmap); }), "Failed to set data for 'Wallpaper'");
    EXPECT_EQ(FailureOf([&] { wallpaper->SetWallpaperTile(false); }),
              "Failed to set data for 'TileWallpaper'");
    EXPECT_EQ(FailureOf([&] { wallpaper->SetWallpaperStretch(true, StretchMode::Exactly); }),
              "Failed to set data for 'WallpaperStyle'");
    // The failed writes must not have removed or replaced what stood in the store's place.
    EXPECT_TRUE(std::filesystem::is_directory(StorePath()));
}

}  // namespace
}  // namespace drivane
