/*
 * Pins down how paths are built and taken apart on Windows: where the program's own files live,
 * what counts as a root, how extensions and folders are recognised with either separator, and how
 * long paths are rewritten for the system. The checks on roots, extensions and long paths work on
 * text alone. Those on file locations and folders use a throwaway home, which also sets the
 * environment variables that the locations come from.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <string>

#include "platform/Paths.h"
#include "platform/WideText.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

TEST(PathsWin32Test, FilesLiveInTheUsersApplicationDataFolders) {
    const test::TempHome home;  // sets APPDATA and LOCALAPPDATA
    const std::string base = home.path().toStdString();
    EXPECT_EQ(paths::SettingsFilePath(), base + "\\AppData\\Roaming\\Drivane\\drivane.ini");
    EXPECT_EQ(paths::ConfigDirectory(), base + "\\AppData\\Roaming\\Drivane");
    EXPECT_EQ(paths::ConvertedBitmapPath(), base + "\\AppData\\Local\\Drivane\\drivane.bmp");
    EXPECT_EQ(paths::PictureSizeCachePath(), base + "\\AppData\\Local\\Drivane\\picture-sizes");
    // Fixed text that does not move with the home, unlike the paths above.
    EXPECT_EQ(paths::OldSettingsFilePath(), "c:\\drivane.ini");
}

TEST(PathsWin32Test, WithoutTheVariablesTheKnownFoldersAreUsed) {
    const test::TempHome home;
    // The home has just set both variables, so they can be removed only after it is made.
    qunsetenv("APPDATA");
    qunsetenv("LOCALAPPDATA");
    const std::string settings = paths::SettingsFilePath();
    // Only the ending is compared, as the front depends on the account running the test; the next
    // check makes sure that it is not the throwaway home.
    EXPECT_TRUE(settings.ends_with("\\Drivane\\drivane.ini")) << settings;
    EXPECT_EQ(settings.find(home.path().toStdString()), std::string::npos);
    EXPECT_TRUE(paths::ConvertedBitmapPath().ends_with("\\Drivane\\drivane.bmp"));
}

TEST(PathsWin32Test, DriveRootsKeepTheirSeparator) {
    // "C:" without a separator is no root: on Windows it means the current folder of that drive.
    const struct {
        const char* path;
        bool root;
    } cases[] = {{"C:\\", true}, {"d:/", true},       {"\\", true},
                 {"C:", false},  {"C:\\Pics", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(paths::IsRoot(c.path), c.root) << c.path;
    }
    // A separator is added only where the first part does not end in one, and a "/" already there
    // stays as it is.
    EXPECT_EQ(paths::Join("C:\\", "a.bmp"), "C:\\a.bmp");
    EXPECT_EQ(paths::Join("C:\\Pics", "a.bmp"), "C:\\Pics\\a.bmp");
    EXPECT_EQ(paths::Join("C:/Pics/", "a.bmp"), "C:/Pics/a.bmp");
}

TEST(PathsWin32Test, ExtensionsEndAtEitherSeparatorAndIgnoreCase) {
    // The last dot belongs to the folder here. A search that did not stop at the separator would
    // give ".Pics\photo".
    EXPECT_EQ(paths::Extension("C:\\My.Pics\\photo"), "");
    EXPECT_EQ(paths::Extension("C:/My.Pics/photo"), "");
    // Only the last dot counts, and the extension keeps its case; it is HasExtension that ignores
    // case.
    EXPECT_EQ(paths::Extension("C:\\Pics\\a.b.GIF"), ".GIF");
    EXPECT_TRUE(paths::HasExtension("C:\\Pics\\photo.JpG", ".jpg"));
    EXPECT_FALSE(paths::HasExtension("C:\\Pics\\photo.jpeg", ".jpg"));
}

TEST(PathsWin32Test, DirectoryExistsTakesBothSeparators) {
    const test::TempHome home;
    const std::string folder = home.file("Pics");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    test::WriteBytes(home.file("Pics/a.bmp"), "x");
    EXPECT_TRUE(paths::DirectoryExists(folder));
    EXPECT_TRUE(
        paths::DirectoryExists(QDir::fromNativeSeparators(QString::fromStdString(folder)).toStdString()));
    EXPECT_FALSE(paths::DirectoryExists(home.file("Pics/a.bmp")));
    EXPECT_FALSE(paths::DirectoryExists(home.file("missing")));
}

// Windows itself refuses plain paths past MAX_PATH (Wine does not, so this is where the rule is seen): the
// file calls get long paths in the \\?\ form, which the system takes exactly as written.
TEST(PathsWin32Test, LongPathsReachTheSystemInTheirCanonicalPrefixedForm) {
    const std::string name(60, 'n');
    // Four names of 60 and three separators make 243 characters, 246 with "C:\". That is still
    // below 260, yet the prefixed form is expected, so the switch has to come before MAX_PATH is
    // reached.
    const std::string tail = name + "\\" + name + "\\" + name + "\\" + name;
    const std::wstring wideTail = wide::Widen(tail);

    EXPECT_EQ(wide::SystemPath("C:\\Pictures\\a.jpg"), L"C:\\Pictures\\a.jpg");  // short: untouched
    EXPECT_EQ(wide::SystemPath("C:\\" + tail), L"\\\\?\\C:\\" + wideTail);
    // "/" and ".." are the system's clean-up, which the prefixed form skips: done before.
    EXPECT_EQ(wide::SystemPath("C:/skipped/../" + name + "/" + name + "\\.\\" + name + "\\" + name),
              L"\\\\?\\C:\\" + wideTail);
    // A network path gives up its two leading backslashes and gets "\\?\UNC\" in their place.
    EXPECT_EQ(wide::SystemPath("\\\\server\\share\\" + tail), L"\\\\?\\UNC\\server\\share\\" + wideTail);
    EXPECT_EQ(wide::SystemPath("\\\\?\\C:\\" + tail), L"\\\\?\\C:\\" + wideTail);  // already prefixed
    // Text beyond ASCII keeps its characters.
    EXPECT_EQ(wide::SystemPath("C:\\" + tail + "\\\xC3\xA9t\xC3\xA9.jpg"),
              L"\\\\?\\C:\\" + wideTail + L"\\\u00E9t\u00E9.jpg");
}

}  // namespace
}  // namespace drivane
