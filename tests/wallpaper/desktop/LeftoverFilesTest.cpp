#include "wallpaper/desktop/LeftoverFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "support/TempHome.h"
#include "wallpaper/desktop/WallpaperStore.h"

namespace drivane {
namespace {

using ::testing::UnorderedElementsAreArray;

// What a run killed in the middle of its writes leaves, and what the next start keeps.
TEST(LeftoverFilesTest, StartRemovesTemporariesAndEarlierChangeLinks) {
    test::TempHome home;
    const std::filesystem::path settings = paths::SettingsFilePath();
    const std::filesystem::path bitmap = paths::ConvertedBitmapPath();
    const std::filesystem::path store = WallpaperStore::DefaultPath();
    const std::filesystem::path shown = paths::ShownPicturesFilePath();
    const std::string config = settings.parent_path().string();
    const std::string data = bitmap.parent_path().string();
    ASSERT_EQ(store.parent_path().string(), config);
    for (const std::filesystem::path& file : {settings, bitmap, store, shown}) {
        test::WriteBytes(file.string(), "complete");
        test::WriteBytes(file.parent_path() / ("." + file.filename().string() + ".Ab12Cd"), "torn");
    }
    // A change with a picture per monitor links each monitor's bitmap under the change's number.
    for (const char* link : {"drivane-3.bmp", "drivane-12.bmp", "drivane-12-1.bmp", "drivane-9.bmp",
                             "drivane-9-1.bmp", "drivane-11-x.bmp"}) {
        test::WriteBytes(data + "/" + link, "an earlier bitmap");
    }
    test::WriteBytes(data + "/holiday.bmp", "the user's own");

    RemoveLeftoverFiles();

    EXPECT_THAT(test::EntryNames(config),
                UnorderedElementsAreArray(
                    {settings.filename().string(), store.filename().string(), shown.filename().string()}));
    // The newest change's links are what the desktop shows and stay; a name not of a link stays too.
    EXPECT_THAT(test::EntryNames(data),
                UnorderedElementsAreArray({"drivane.bmp", "drivane-12.bmp", "drivane-12-1.bmp",
                                           "drivane-11-x.bmp", "holiday.bmp"}));
}

}  // namespace
}  // namespace drivane
