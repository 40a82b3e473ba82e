#include "settings/SettingsCarryOver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/IniFile.h"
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
    static constexpr unsigned kWesternEurope = 1252;
};

TEST_F(SettingsCarryOverTest, AFirstStartCopiesTheOldFileAndLeavesItInPlace) {
    WriteBytes(old, settings);
    EXPECT_TRUE(CarryOverOldSettings(old, current, kWesternEurope));
    EXPECT_EQ(ReadBytes(current), settings);  // byte for byte: line ends and backslashes stay
    EXPECT_EQ(ReadBytes(old), settings);
    EXPECT_EQ(test::EntryNames(home.file("AppData/Roaming/Drivane")),
              std::vector<std::string>{"drivane.ini"});
}

TEST_F(SettingsCarryOverTest, SettingsAtTheNewPlaceWin) {
    WriteBytes(old, settings);
    WriteBytes(current, "[DRIVANE]\r\nTILE=0\r\n");
    EXPECT_FALSE(CarryOverOldSettings(old, current, kWesternEurope));
    EXPECT_EQ(ReadBytes(current), "[DRIVANE]\r\nTILE=0\r\n");

    std::filesystem::remove(current);
    std::filesystem::create_directories(current);  // even something that is not a file
    EXPECT_FALSE(CarryOverOldSettings(old, current, kWesternEurope));
    EXPECT_TRUE(std::filesystem::is_directory(current));
}

TEST_F(SettingsCarryOverTest, NothingToCarryOverWritesNothing) {
    EXPECT_FALSE(CarryOverOldSettings("", current, kWesternEurope));   // Linux: no older place
    EXPECT_FALSE(CarryOverOldSettings(old, current, kWesternEurope));  // missing
    std::filesystem::create_directories(old);                          // a folder by the old name
    EXPECT_FALSE(CarryOverOldSettings(old, current, kWesternEurope));
    EXPECT_FALSE(std::filesystem::exists(home.file("AppData")));
}

// The older Drivane wrote its folders in the system's ANSI code page; carried over, they read as the same
// folders in Drivane's UTF-8.
TEST_F(SettingsCarryOverTest, AnOldFileInTheAnsiCodePageIsConvertedOnce) {
    struct Case {
        unsigned codePage;
        std::string oldValue;   // bytes as the A functions wrote them
        std::string readValue;  // UTF-8
    };
    const Case cases[] = {
        {1252, "C:\\Fotos M\xFCller\\K\xE4se \x80", "C:\\Fotos M\xC3\xBCller\\K\xC3\xA4se \xE2\x82\xAC"},
        // Shift JIS: the second byte of katakana so ("\x83\x5C") is a backslash's byte, so the conversion
        // must take the pairs, not the bytes.
        {932, "C:\\\x8E\xCA\x90\x5E\\\x83\x5C\x83\x74\x83\x67",
         "C:\\\xE5\x86\x99\xE7\x9C\x9F\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"},
        {65001, "C:\\Fotos M\xC3\xBCller", "C:\\Fotos M\xC3\xBCller"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(current);
        const std::string oldText = "[DIRECTORIES]\r\nDIR0=" + c.oldValue + "\r\n[CHECKED]\r\nDIR0=1\r\n";
        WriteBytes(old, oldText);
        EXPECT_TRUE(CarryOverOldSettings(old, current, c.codePage)) << c.codePage;
        EXPECT_EQ(ReadBytes(current), "[DIRECTORIES]\r\nDIR0=" + c.readValue + "\r\n[CHECKED]\r\nDIR0=1\r\n")
            << c.codePage;
        EXPECT_EQ(IniFile(current).ReadString("DIRECTORIES", "DIR0", ""), c.readValue) << c.codePage;
        EXPECT_EQ(ReadBytes(old), oldText) << c.codePage;
        EXPECT_EQ(test::EntryNames(home.file("AppData/Roaming/Drivane")),
                  std::vector<std::string>{"drivane.ini"});
        // Once: a second start finds the new file and leaves it alone.
        EXPECT_FALSE(CarryOverOldSettings(old, current, c.codePage)) << c.codePage;
    }
}

TEST_F(SettingsCarryOverTest, AFileThatNamesItsEncodingIsCopiedAsItIs) {
    const std::string utf8 = "\xEF\xBB\xBF[DIRECTORIES]\r\nDIR0=M\xC3\xBCller\r\n";
    const std::string utf16 = std::string("\xFF\xFE[\0D\0]\0\r\0\n\0D\0=\0\xFC\0\r\0\n\0", 22);
    for (const std::string& text : {utf8, utf16}) {
        std::filesystem::remove(current);
        WriteBytes(old, text);
        EXPECT_TRUE(CarryOverOldSettings(old, current, kWesternEurope));
        EXPECT_EQ(ReadBytes(current), text);
    }
}

}  // namespace
}  // namespace drivane
