#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/WideText.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using test::EntryNames;
using test::ReadBytes;
using test::WriteBytes;

// Opens the file as another program might: for reading, sharing reading and writing but not deleting,
// which makes every MoveFileExW over it fail while the handle is open.
HANDLE HoldWithoutShareDelete(const std::string& path) {
    // The caller owns the handle and has to close it. A failed open gives INVALID_HANDLE_VALUE,
    // not null.
    return CreateFileW(wide::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class AtomicFileWin32Test : public ::testing::Test {
protected:
    test::TempHome home;
    // Built from home, so it has to stay declared after it; path needs folder in the same way.
    const std::string folder = home.file("Drivane");
    const std::string path = folder + "\\drivane.ini";
};

TEST_F(AtomicFileWin32Test, ReplacesBytesExactlyAndLeavesNoTemporary) {
    // Text mode would turn "\n" into "\r\n" and stop reading at 0x1A.
    const std::string bytes("[A]\nB=1\r\n\x1a\0end\n", 15);
    WriteBytes(path, "old");
    ASSERT_TRUE(WriteFileAtomically(path, bytes));
    // The string was built with a length of 15, so the zero byte and the four bytes after it are
    // compared too.
    EXPECT_EQ(ReadBytes(path), bytes);
    std::string read;
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{"drivane.ini"});
    // Missing folders are made.
    ASSERT_TRUE(WriteFileAtomically(home.file("a\\b\\c.ini"), "x"));
    EXPECT_EQ(ReadBytes(home.file("a/b/c.ini")), "x");
}

TEST_F(AtomicFileWin32Test, EachReplacementIsANewFile) {
    WriteBytes(path, "old");
    const auto before = fileio::StatusOfPath(path);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    const auto after = fileio::StatusOfPath(path);
    // Either status may be empty, and the checks below dereference both.
    ASSERT_TRUE(before && after);
    EXPECT_NE(before->identity, after->identity);  // what the settings cache relies on
    // The index itself has to be filled in; a difference in some other part of the identity is not
    // enough.
    EXPECT_NE(after->identity.index, 0u);
}

TEST_F(AtomicFileWin32Test, AShortSharingViolationIsWaitedOut) {
    WriteBytes(path, "old");
    const HANDLE holder = HoldWithoutShareDelete(path);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // Keeps the file open for 300 ms on another thread while the replacement runs, so
    // WriteFileAtomically has to go on trying at least that long.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(holder);
    });
    const bool replaced = WriteFileAtomically(path, "new");
    // Joined before the checks: the handle is closed by then, and destroying a std::thread that is
    // still joinable would end the process.
    release.join();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{"drivane.ini"});
}

TEST_F(AtomicFileWin32Test, ALastingSharingViolationFailsAndKeepsTheOldFile) {
    WriteBytes(path, "old");
    const HANDLE holder = HoldWithoutShareDelete(path);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The handle stays open for the whole call, so the attempts have to come to an end by
    // themselves and give false.
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{"drivane.ini"});
}

TEST_F(AtomicFileWin32Test, AReadOnlyFileOrAFolderIsNotReplaced) {
    WriteBytes(path, "old");
    ASSERT_TRUE(SetFileAttributesW(wide::Widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    // Cleared again because Windows refuses to delete a read-only file, which would get in the way
    // of removing the home.
    SetFileAttributesW(wide::Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(path), "old");

    const std::string folderTarget = home.file("folder.ini");
    ASSERT_TRUE(CreateDirectoryW(wide::Widen(folderTarget).c_str(), nullptr));
    EXPECT_FALSE(WriteFileAtomically(folderTarget, "new"));
    std::string contents;
    EXPECT_FALSE(ReadWholeFile(folderTarget, contents));
    // This looks back at the read-only case: folder.ini lies in the home itself, outside this
    // folder.
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{"drivane.ini"});
}

TEST_F(AtomicFileWin32Test, AFailedWriteRemovesItsTemporary) {
    WriteBytes(path, "old");
    // A writer can fail in two ways: returning false makes the whole call false, while an
    // exception has to reach the caller.
    EXPECT_FALSE(ReplaceFileAtomically(
        path, [](int) { return false; }, Durability::Flushed));
    EXPECT_THROW(ReplaceFileAtomically(
                     path, [](int) -> bool { throw std::runtime_error("stop"); }, Durability::WrittenBack),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{"drivane.ini"});
}

TEST_F(AtomicFileWin32Test, StaleTemporariesGoButARunningWritersStays) {
    WriteBytes(path, "old");
    WriteBytes(folder + "\\.drivane.ini.Ab12Cd", "stale");
    WriteBytes(folder + "\\.drivane.ini.Ef34Gh", "stale");
    WriteBytes(folder + "\\.drivane.ini.toolong1", "not ours");
    // Ab12Cd and Ef34Gh have six characters after the last dot and go; toolong1 has eight and has
    // to turn up in the final list of names.
    EXPECT_EQ(RemoveStaleTemporaries(path), 2);
    EXPECT_EQ(RemoveStaleTemporaries(home.file("missing\\drivane.ini")), 0);

    int removedWhileWriting = -1;
    ASSERT_TRUE(ReplaceFileAtomically(
        path,
        [&](int fd) {
            // The two stale files are gone already, so a count of 0 here means that the running
            // writer's own temporary was left alone.
            removedWhileWriting = RemoveStaleTemporaries(path);
            return fileio::WriteAt(fd, "new", 3, 0) == 3;
        },
        Durability::Flushed));
    EXPECT_EQ(removedWhileWriting, 0);
    EXPECT_EQ(ReadBytes(path), "new");
    std::vector<std::string> names = EntryNames(folder);
    // The listing's order is not relied on. Sorted, the name with the leading dot comes first, as
    // "." is 0x2E and "d" is 0x64.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".drivane.ini.toolong1", "drivane.ini"}));
}

// Folders nested past MAX_PATH (260), as a deep picture library or an unpacked archive makes them; the
// path as the settings keep it, with both separators.
TEST_F(AtomicFileWin32Test, PathsLongerThanMaxPathAreWrittenReadAndCleaned) {
    std::string deep = home.file("Deep");
    // Each level adds a separator and 45 letters, so six levels add 276 characters, past 260 even
    // before the home's own path is counted.
    for (int level = 0; level < 6; ++level) {
        deep += (level % 2 == 0 ? "\\" : "/") + std::string(45, static_cast<char>('a' + level));
    }
    const std::string file = deep + "\\drivane.ini";
    ASSERT_GT(file.size(), 300u);

    ASSERT_TRUE(WriteFileAtomically(file, "[A]\nB=1\n"));  // the folders too
    EXPECT_TRUE(paths::DirectoryExists(deep));
    ASSERT_TRUE(WriteFileAtomically(file, "[A]\nB=2\n"));  // over the existing file
    std::string read;
    ASSERT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, "[A]\nB=2\n");
    const auto status = fileio::StatusOfPath(file);
    ASSERT_TRUE(status);
    // Four bytes for "[A]\n" and four for "B=2\n"; with "\r\n" line ends it would be ten.
    EXPECT_EQ(status->size, 8u);

    const int stale = fileio::CreateForWriting(deep + "\\.drivane.ini.Ab12Cd");
    ASSERT_GE(stale, 0);
    // Closed first, as the sweep is meant to find a leftover with no writer behind it.
    _close(stale);
    EXPECT_EQ(RemoveStaleTemporaries(file), 1);
    EXPECT_TRUE(fileio::RemoveFile(file));
    EXPECT_FALSE(fileio::StatusOfPath(file));
}

// The prefixed form names a drive root "\\?\C:\": the file's folder is that root, not the volume "\\?\C:".
TEST_F(AtomicFileWin32Test, ALongNameAtADriveRootIsReplaced) {
    // 11 + 210 + 4 = 225 characters for the path. The name alone has 222, and 230 with the two
    // dots and six characters of a temporary, within the 255 that NTFS allows.
    const std::string file = "C:\\drivane-" + std::string(210, 'r') + ".ini";
    ASSERT_TRUE(WriteFileAtomically(file, "one"));
    ASSERT_TRUE(WriteFileAtomically(file, "two"));
    std::string read;
    EXPECT_TRUE(ReadWholeFile(file, read));
    EXPECT_EQ(read, "two");
    EXPECT_EQ(RemoveStaleTemporaries(file), 0);
    EXPECT_TRUE(fileio::RemoveFile(file));
}

}  // namespace
}  // namespace drivane
