#include "settings/SettingsCarryOver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempHome.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class SettingsCarryOverTest : public ::testing::Test {
protected:
    test::TempHome home;
    const std::string old = home.file("c/drivane.ini");
    const std::string current = home.file("AppData/Roaming/Drivane/drivane.ini");
    const std::string settings = "[DRIVANE]\r\nTILE=1\r\n[DIRECTORIES]\r\n0=C:\\Pics\r\n";
};

TEST_F(SettingsCarryOverTest, AFirstStartCopiesTheOldFileAndLeavesItInPlace) {
    WriteBytes(old, settings);
    EXPECT_TRUE(CarryOverOldSettings(old, current));
    EXPECT_EQ(ReadBytes(current), settings);  // byte for byte: line ends and backslashes stay
    EXPECT_EQ(ReadBytes(old), settings);
    EXPECT_EQ(test::EntryNames(home.file("AppData/Roaming/Drivane")),
              std::vector<std::string>{"drivane.ini"});
}

TEST_F(SettingsCarryOverTest, SettingsAtTheNewPlaceWin) {
    WriteBytes(old, settings);
    WriteBytes(current, "[DRIVANE]\r\nTILE=0\r\n");
    EXPECT_FALSE(CarryOverOldSettings(old, current));
    EXPECT_EQ(ReadBytes(current), "[DRIVANE]\r\nTILE=0\r\n");

    std::filesystem::remove(current);
    std::filesystem::create_directories(current);  // even something that is not a file
    EXPECT_FALSE(CarryOverOldSettings(old, current));
    EXPECT_TRUE(std::filesystem::is_directory(current));
}

TEST_F(SettingsCarryOverTest, NothingToCarryOverWritesNothing) {
    EXPECT_FALSE(CarryOverOldSettings("", current));   // Linux: no older place
    EXPECT_FALSE(CarryOverOldSettings(old, current));  // missing
    std::filesystem::create_directories(old);          // a folder by the old name
    EXPECT_FALSE(CarryOverOldSettings(old, current));
    EXPECT_FALSE(std::filesystem::exists(home.file("AppData")));
}

}  // namespace
}  // namespace drivane
