#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/DirectoryScan.h"
#include "library/ScanCollector.h"
#include "platform/AtomicFile.h"
#include "platform/WideText.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

using Collector = test::ScanCollector;

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(wide::Widen(path).c_str(), attributes)) << path;
}

class DirectoryScanWin32Test : public ::testing::Test {
protected:
    void Make(const std::string& relative) { test::WriteBytes(root + "\\" + relative, "x"); }
    std::vector<std::string> Scan(bool recurse) {
        ScanDirectory(root, recurse, types);
        return types.found;
    }
    test::TempHome home;
    // The path as the directory list holds it: backslashes (TempHome gives native ones), no trailing
    // separator.
    const std::string root = home.file("Pics");
    Collector types;
};

TEST_F(DirectoryScanWin32Test, TakesEnabledPicturesByExtensionWithOneBackslash) {
    for (const char* file : {"a.jpg", "B.JPG", "c.Jpg", "d.jpeg", "e.bmp", "f.gif", "g.png", "h.b.gif",
                             "noext", ".dot.jpg", "photo.bmp.txt", "sub\\one.jpg"}) {
        Make(file);
    }
    types.gif = false;
    types.png = false;
    std::vector<std::string> expected = {root + "\\a.jpg", root + "\\B.JPG", root + "\\c.Jpg",
                                         root + "\\d.jpeg", root + "\\e.bmp"};
    // A leading dot hides nothing on Windows; Wine, though, gives such names the hidden attribute.
    if ((GetFileAttributesW(wide::Widen(root + "\\.dot.jpg").c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
        expected.push_back(root + "\\.dot.jpg");
    }
    // NTFS (and Wine on Linux file systems) deliver names in their own order: compare as sets.
    EXPECT_THAT(Scan(false), ::testing::UnorderedElementsAreArray(expected));
}

// A library nested past MAX_PATH (260): its pictures are found, and handed over in the plain form the
// settings keep and the program shows.
TEST_F(DirectoryScanWin32Test, PicturesBelowMaxPathAreFoundWithPlainPaths) {
    std::string deep = root;
    for (int level = 0; level < 6; ++level) {
        deep += "\\" + std::string(45, static_cast<char>('a' + level));
    }
    ASSERT_TRUE(WriteFileAtomically(deep + "\\deep.jpg", "x"));  // makes the folders
    Make("top.jpg");
    ASSERT_GT(deep.size(), 300u);
    EXPECT_THAT(Scan(true), ::testing::UnorderedElementsAre(root + "\\top.jpg", deep + "\\deep.jpg"));
    types.found.clear();
    ScanDirectory(deep, false, types);  // a long folder at the top of a walk too
    EXPECT_THAT(types.found, ::testing::ElementsAre(deep + "\\deep.jpg"));
}

TEST_F(DirectoryScanWin32Test, HiddenAndSystemEntriesAreNeitherTakenNorEntered) {
    for (const char* file :
         {"plain.jpg", "hidden.jpg", "system.jpg", "readonly.jpg", "archived.jpg", "HiddenDir\\inside.jpg",
          "SystemDir\\inside.jpg", "Open\\inside.jpg", "Open\\Hidden\\deep.jpg"}) {
        Make(file);
    }
    SetAttributes(root + "\\hidden.jpg", FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(root + "\\system.jpg", FILE_ATTRIBUTE_SYSTEM);
    SetAttributes(root + "\\readonly.jpg", FILE_ATTRIBUTE_READONLY);
    SetAttributes(root + "\\archived.jpg", FILE_ATTRIBUTE_ARCHIVE);
    SetAttributes(root + "\\HiddenDir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(root + "\\SystemDir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
    SetAttributes(root + "\\Open\\Hidden", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_THAT(Scan(true), UnorderedElementsAre(root + "\\plain.jpg", root + "\\readonly.jpg",
                                                 root + "\\archived.jpg", root + "\\Open\\inside.jpg"));
    SetAttributes(root + "\\readonly.jpg", FILE_ATTRIBUTE_NORMAL);  // so the temporary folder can go
}

TEST_F(DirectoryScanWin32Test, RecursionIsDepthFirstAndOnlyWithTheCheckMark) {
    Make("sub\\one.jpg");
    Make("sub\\deep\\two.gif");
    Make("sub\\deep\\deeper\\three.bmp");
    EXPECT_THAT(Scan(false), ElementsAre());
    // One folder per level: the order is fixed whatever order the file system lists names in.
    EXPECT_THAT(Scan(true), UnorderedElementsAre(root + "\\sub\\one.jpg", root + "\\sub\\deep\\two.gif",
                                                 root + "\\sub\\deep\\deeper\\three.bmp"));
    types.found.clear();
    Make("z\\last.jpg");
    Make("a\\b\\first.jpg");
    Make("a\\second.jpg");
    const std::vector<std::string> found = Scan(true);
    // Whatever the order of "a" and "z", the whole subtree of "a" is contiguous.
    std::vector<std::size_t> inA;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].starts_with(root + "\\a\\")) {
            inA.push_back(i);
        }
    }
    ASSERT_EQ(inA.size(), 2u);
    EXPECT_EQ(inA[1], inA[0] + 1);
}

TEST_F(DirectoryScanWin32Test, AMissingFolderGivesNothing) {
    ScanDirectory(root + "\\missing", true, types);
    ScanDirectory(home.file("Pics\\a.jpg"), true, types);
    EXPECT_THAT(types.found, ElementsAre());
}

// A directory link to an ancestor: FindFirstFileW enters it like a folder, so only the loop guard ends the
// walk. Each folder is walked once, however many links lead to it.
TEST_F(DirectoryScanWin32Test, LinksToFoldersAreFollowedOnceEach) {
    Make("a.jpg");
    Make("sub\\b.jpg");
    const auto link = [](const std::string& at, const std::string& to) {
        return CreateSymbolicLinkW(
            wide::Widen(at).c_str(), wide::Widen(to).c_str(),
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    };
    if (!link(root + "\\sub\\up", root)) {
        GTEST_SKIP() << "this system does not let the user make directory links (error " << GetLastError()
                     << ")";
    }
    ASSERT_TRUE(link(root + "\\again", root + "\\sub"));
    const std::vector<std::string> found = Scan(true);
    // b.jpg is found once: through "sub" or through "again", whichever comes first.
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    EXPECT_EQ(std::count(found.begin(), found.end(), root + "\\a.jpg"), 1);
    EXPECT_TRUE(found[0].ends_with("\\b.jpg") || found[1].ends_with("\\b.jpg"));
}

// Only what is a file after following links is a picture: a link whose file is gone is not.
TEST_F(DirectoryScanWin32Test, ALinkToAMissingFileIsNoPicture) {
    Make("real.jpg");
    Make("target.jpg");
    const auto link = [](const std::string& at, const std::string& to) {
        return CreateSymbolicLinkW(wide::Widen(at).c_str(), wide::Widen(to).c_str(),
                                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    };
    if (!link(root + "\\linked.jpg", root + "\\target.jpg") ||
        !link(root + "\\dangling.jpg", root + "\\gone.jpg")) {
        GTEST_SKIP() << "this system does not let the user make file links (error " << GetLastError() << ")";
    }
    if (GetFileAttributesW(wide::Widen(root + "\\linked.jpg").c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system reports file links made that are not there (Wine 8)";
    }
    EXPECT_THAT(Scan(false),
                UnorderedElementsAre(root + "\\real.jpg", root + "\\target.jpg", root + "\\linked.jpg"));
}

// Runs a Linux program: Wine starts those too, though the handle it gives does not tell when one ends.
bool StartLinuxProgram(const wchar_t* program, std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Under Wine, a fresh folder of the Linux file system reached through drive Z: (its Linux path is the
// Windows one without "Z:"), removed again at the end by Linux's rm (Wine's own calls cannot delete a
// FIFO); Exists() is false elsewhere.
class LinuxFolder {
public:
    LinuxFolder() {
        if (GetProcAddress(GetModuleHandleW(L"ntdll"), "wine_get_version") == nullptr) {
            return;
        }
        linux_ = "/tmp/drivane-scan-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(GetTickCount64());
        windows_ = "Z:" + linux_;
        std::replace(windows_.begin(), windows_.end(), '/', '\\');
        if (!CreateDirectoryW(wide::Widen(windows_).c_str(), nullptr)) {
            linux_.clear();
        }
    }
    ~LinuxFolder() {
        if (!linux_.empty()) {
            StartLinuxProgram(L"Z:\\bin\\rm", L"rm -rf \"" + wide::Widen(linux_) + L"\"");
        }
    }
    LinuxFolder(const LinuxFolder&) = delete;
    LinuxFolder& operator=(const LinuxFolder&) = delete;

    bool Exists() const { return !linux_.empty(); }
    const std::string& Linux() const { return linux_; }
    const std::string& Windows() const { return windows_; }

private:
    std::string linux_, windows_;
};

// Whether the folder lists the name (GetFileAttributesW fails on a FIFO under Wine).
bool Lists(const std::string& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(wide::Widen(path).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    return true;
}

// Wine's drive Z: is the Linux file system, where a FIFO named like a picture lists as a plain file. It is
// no picture: taking it would make the change wait for a writer that never comes. A Windows program cannot
// make a FIFO, so Linux's own mkfifo makes it (Wine starts Linux programs too).
TEST_F(DirectoryScanWin32Test, AFifoThroughWinesUnixDriveIsNoPicture) {
    const LinuxFolder folder;
    if (!folder.Exists()) {
        GTEST_SKIP() << "not under Wine: no Linux file system here";
    }
    const std::string viaZ = folder.Windows();
    test::WriteBytes(viaZ + "\\picture.jpg", "x");
    test::WriteBytes(viaZ + "\\empty.jpg", "");  // an empty file is still a file
    ASSERT_TRUE(StartLinuxProgram(L"Z:\\usr\\bin\\mkfifo",
                                  L"mkfifo \"" + wide::Widen(folder.Linux()) + L"/pipe.jpg\""))
        << GetLastError();
    for (int i = 0; i < 500 && !Lists(viaZ + "\\pipe.jpg"); ++i) {
        Sleep(10);
    }
    ASSERT_TRUE(Lists(viaZ + "\\pipe.jpg")) << "mkfifo made no FIFO";

    ScanDirectory(viaZ, false, types);
    EXPECT_THAT(types.found, UnorderedElementsAre(viaZ + "\\picture.jpg", viaZ + "\\empty.jpg"));
}

}  // namespace
}  // namespace drivane
