/*
 * Checks when ActiveDesktopSetter asks its factory for a shell object and what it then does with
 * it. The tests work in a temporary home and, apart from one call made before anything is stored,
 * write the ACTIVEDESKTOP option first. The factory either throws, is left empty, or returns a
 * RecordingShell that logs its calls to a vector in the test.
 */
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
    // Held by reference because the setter takes the shell as a unique_ptr; the vector must
    // outlive both so the test can still read it.
    std::vector<std::string>& calls_;
};

TEST(ActiveDesktopTest, OptionOffMakesNoShellObject) {
    test::TempHome home;
    int made = 0;
    ActiveDesktopSetter setter([&made]() -> std::unique_ptr<ShellActiveDesktop> {
        // Counted before the throw, so an attempt shows up even if the setter swallowed the
        // exception.
        ++made;
        throw Exception("Class not registered");
    });
    // Nothing has been stored yet, so this call covers a missing option and the next one covers an
    // explicit "0".
    setter.ActiveDesktopSetWallpaper();
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "0");
    setter.ActiveDesktopApplyChanges();
    EXPECT_EQ(made, 0);
}

TEST(ActiveDesktopTest, AShellObjectThatCannotBeMadeFailsWithItsMessage) {
    test::TempHome home;
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "1");
    ActiveDesktopSetter setter(
        []() -> std::unique_ptr<ShellActiveDesktop> { throw Exception("Class not registered"); });
    // True although this factory can only throw: being available doesn't mean that a shell object
    // can be made.
    EXPECT_TRUE(setter.Available());
    try {
        setter.ActiveDesktopApplyChanges();
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Class not registered");
    }
}

// Linux has no Active Desktop: the option stored by another system does nothing and never fails.
TEST(ActiveDesktopTest, WithoutAnActiveDesktopTheOptionDoesNothing) {
    test::TempHome home;
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "1");
    ActiveDesktopSetter withoutShell{ShellActiveDesktopFactory{}};  // Linux's, for one
    EXPECT_FALSE(withoutShell.Available());
    EXPECT_NO_THROW(withoutShell.ActiveDesktopSetWallpaper());
    EXPECT_NO_THROW(withoutShell.ActiveDesktopApplyChanges());
}

TEST(ActiveDesktopTest, OptionOnHandsOverTheConvertedBitmap) {
    test::TempHome home;
    IniFile(paths::SettingsFilePath()).WriteString("DRIVANE", "ACTIVEDESKTOP", "1");
    std::vector<std::string> calls;
    ActiveDesktopSetter setter([&calls] { return std::make_unique<RecordingShell>(calls); });
    setter.ActiveDesktopSetWallpaper();
    setter.ActiveDesktopApplyChanges();
    // Setting the wallpaper applies it as well, which gives "set" and the first "apply"; the
    // second "apply" comes from ActiveDesktopApplyChanges.
    EXPECT_EQ(calls, (std::vector<std::string>{"set " + paths::ConvertedBitmapPath(), "apply", "apply"}));
}

}  // namespace
}  // namespace drivane
