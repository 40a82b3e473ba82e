#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "support/TempHome.h"
#include "wallpaper/ActiveDesktopSetter.h"

namespace drivane {
namespace {

class RecordingShell : public ShellActiveDesktop {
public:
    explicit RecordingShell(std::vector<std::string>& calls) : calls_(calls) {}
    void SetWallpaper(const std::string& path) override { calls_.push_back("set " + path); }
    void ApplyChanges() override { calls_.push_back("apply"); }

private:
    std::vector<std::string>& calls_;
};

TEST(ActiveDesktopTest, OptionOffMakesNoShellObjectAndCannotFail) {
    test::TempHome home;
    ActiveDesktopSetter onLinux;  // the real Linux side, which has no shell object to make
    EXPECT_NO_THROW(onLinux.ActiveDesktopSetWallpaper());
    EXPECT_NO_THROW(onLinux.ActiveDesktopApplyChanges());
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "0");
    EXPECT_NO_THROW(onLinux.ActiveDesktopSetWallpaper());
}

TEST(ActiveDesktopTest, OptionOnOnLinuxFailsAsWithoutTheShellObject) {
    test::TempHome home;
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "1");
    ActiveDesktopSetter onLinux;
    try {
        onLinux.ActiveDesktopApplyChanges();
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Class not registered");
    }
}

TEST(ActiveDesktopTest, OptionOnHandsOverTheConvertedBitmap) {
    test::TempHome home;
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "1");
    std::vector<std::string> calls;
    ActiveDesktopSetter setter([&calls] { return std::make_unique<RecordingShell>(calls); });
    setter.ActiveDesktopSetWallpaper();
    setter.ActiveDesktopApplyChanges();
    EXPECT_EQ(calls, (std::vector<std::string>{"set " + paths::ConvertedBitmapPath(), "apply", "apply"}));
}

}  // namespace
}  // namespace drivane
