/*
 * Checks replacing a file as a whole on POSIX, with real files in a throwaway home: contents,
 * permission bits, symbolic links, failures, leftover temporaries and reading back. The tests
 * share a fixture whose target sits in a `config` folder, and many compare that folder's full list
 * of names afterwards, so that a stray temporary file shows. Where the moment of writing itself
 * matters, a test passes its own callback to ReplaceFileAtomically and looks at or sweeps the
 * folder while the write is still under way.
 */
#include "platform/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using ::testing::UnorderedElementsAreArray;

// Uses lstat, so a symbolic link reports itself and not its target; the link test depends on that.
// A failed call is recorded as a test failure but still returns the zeroed status, so the caller's
// checks run on.
struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Sets the process-wide umask and puts the old one back at the end of the scope, also when an
// ASSERT returns early. umask() returns the previous mask, which is how old_ gets its value.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

private:
    mode_t old_;
};

class AtomicFileTest : public ::testing::Test {
protected:
    test::TempHome home;
    // Members are initialised in the order they are declared, so home has to come before folder,
    // and folder before path.
    const std::string folder = home.file("config");
    const std::string path = folder + "/drivane.ini";
};

TEST_F(AtomicFileTest, ReplacesTheFileWithANewOneKeepingItsPermissionBits) {
    WriteBytes(path, "old contents that are longer");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const ino_t oldInode = StatusOf(path).st_ino;

    ASSERT_TRUE(WriteFileAtomically(path, "new"));

    EXPECT_EQ(ReadBytes(path), "new");
    const struct stat status = StatusOf(path);
    // 07777 keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
    // file type that st_mode also holds.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // A new inode is what lets a reader holding the old file, or a cache keyed on it, see old or new only.
    EXPECT_NE(status.st_ino, oldInode);
    EXPECT_THAT(test::EntryNames(folder), UnorderedElementsAreArray({"drivane.ini"}));
}

TEST_F(AtomicFileTest, NewFileGetsMissingFoldersAndTheUsualPermissions) {
    // Pins the umask so that the expected mode does not depend on the tester's shell: 0666 without
    // 022 is 0644.
    const ScopedUmask mask(022);
    const std::string deep = home.file("a/b/c/drivane.ini");

    // The explicit length of 3 keeps the zero byte; built from the literal alone, the string would
    // end after "x".
    ASSERT_TRUE(WriteFileAtomically(deep, std::string("x\0y", 3)));

    EXPECT_EQ(ReadBytes(deep), std::string("x\0y", 3));
    EXPECT_EQ(StatusOf(deep).st_mode & 07777, 0644u);
    EXPECT_TRUE(S_ISDIR(StatusOf(home.file("a/b")).st_mode));
}

TEST_F(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
    struct Case {
        const char* name;
        std::string linkTarget;  // as stored in the link
        std::string realFile;    // the file that must receive the contents
        bool targetExists;
    };
    const std::string elsewhere = home.file("elsewhere");
    const Case cases[] = {
        {"relative link", "../elsewhere/real.ini", elsewhere + "/real.ini", true},
        {"absolute link", elsewhere + "/real.ini", elsewhere + "/real.ini", true},
        {"dangling link", "../elsewhere/new/fresh.ini", elsewhere + "/new/fresh.ini", false},
        {"chain of links", "hop.ini", elsewhere + "/real.ini", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the folders of the one before, whose links would make
        // create_symlink throw.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(folder);
        // For the dangling link `elsewhere` is not made at all, so the write has to create it and
        // `new` on the way to fresh.ini.
        if (c.targetExists) {
            WriteBytes(elsewhere + "/real.ini", "old");
        }
        // Made in each case but followed only by the chain: drivane.ini, hop.ini,
        // ../elsewhere/real.ini. A relative target counts from the folder that holds the link, not
        // from the working directory.
        std::filesystem::create_symlink("../elsewhere/real.ini", folder + "/hop.ini");
        std::filesystem::create_symlink(c.linkTarget, path);

        ASSERT_TRUE(WriteFileAtomically(path, "new"));

        EXPECT_EQ(ReadBytes(c.realFile), "new");
        // A rename over the link itself would have left a plain file here and the real file
        // unchanged.
        EXPECT_TRUE(S_ISLNK(StatusOf(path).st_mode));
        EXPECT_EQ(std::filesystem::read_symlink(path).string(), c.linkTarget);
    }
}

TEST_F(AtomicFileTest, FailureLeavesNoTemporaryFile) {
    // The target is a folder: the temporary file is written in full and only the rename fails.
    std::filesystem::create_directories(path);
    WriteBytes(folder + "/other", "keep");

    EXPECT_FALSE(WriteFileAtomically(path, "new"));

    EXPECT_THAT(test::EntryNames(folder), UnorderedElementsAreArray({"drivane.ini", "other"}));
    // Empty, so the new contents did not land inside the folder that bears the target's name
    // either.
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

TEST_F(AtomicFileTest, FailsWhereNoFileCanBeMade) {
    WriteBytes(home.file("plain"), "x");
    // The link names itself, so following it never arrives at a file.
    std::filesystem::create_symlink("loop.ini", home.file("loop.ini"));

    EXPECT_FALSE(WriteFileAtomically(home.file("plain/drivane.ini"), "new"));  // parent is a file
    EXPECT_FALSE(WriteFileAtomically(home.file("loop.ini"), "new"));
    EXPECT_EQ(ReadBytes(home.file("plain")), "x");
}

// A writer killed in the middle of its write: what it leaves beside the target, under both kinds of
// temporary file.
TEST_F(AtomicFileTest, AWriteInProgressShowsNoNamedTemporaryWhereTheSystemAllowsIt) {
    WriteBytes(path, "old");
    std::vector<std::string> seen;
    // Runs while the temporary file is open: it notes the folder's names first, then reports
    // success only if all three bytes were written.
    const auto look = [&](int fd) {
        seen = test::EntryNames(folder);
        return write(fd, "new", 3) == 3;
    };
    ASSERT_TRUE(ReplaceFileAtomically(path, look, Durability::Flushed));
    EXPECT_THAT(seen, UnorderedElementsAreArray({"drivane.ini"}));  // O_TMPFILE: nothing to leave behind
    EXPECT_EQ(ReadBytes(path), "new");

    ASSERT_TRUE(ReplaceFileAtomically(path, look, Durability::Flushed, Temporary::Named));
    // The target and one temporary; the check leaves the temporary's name open.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_THAT(test::EntryNames(folder), UnorderedElementsAreArray({"drivane.ini"}));
}

TEST_F(AtomicFileTest, StaleTemporariesAreRemovedAndOnlyThose) {
    WriteBytes(path, "settings");
    // The names to remove are a dot, the target's name, another dot and six letters or digits. The
    // kept ones each miss by one thing: five characters, a "-" among the six, another target's
    // name, no leading dot.
    const std::vector<std::string> stale = {".drivane.ini.a1B2c3", ".drivane.ini.XXXXXX"};
    const std::vector<std::string> kept = {"drivane.ini", ".drivane.ini.short", ".drivane.ini.abc-ef",
                                           ".other.ini.a1B2c3", "drivane.ini.a1B2c3"};
    for (const std::string& name : stale) {
        WriteBytes(folder + "/" + name, std::string(1000, 'x'));
    }
    for (const std::string& name : kept) {
        WriteBytes(folder + "/" + name, "keep");
    }
    // The name fits the pattern, with six letters after the last dot, but a folder has to stay and
    // is not counted.
    std::filesystem::create_directory(folder + "/.drivane.ini.folder");

    EXPECT_EQ(RemoveStaleTemporaries(path), 2);

    std::vector<std::string> expected = kept;
    expected.push_back(".drivane.ini.folder");
    EXPECT_THAT(test::EntryNames(folder), UnorderedElementsAreArray(expected));
    EXPECT_EQ(RemoveStaleTemporaries(home.file("missing/drivane.ini")), 0);
}

// Two instances at once: one sweeps while the other writes, under both kinds of temporary file.
TEST_F(AtomicFileTest, ASweepNeverBreaksAWriteInProgress) {
    for (const Temporary kind : {Temporary::UnnamedWherePossible, Temporary::Named}) {
        WriteBytes(folder + "/.drivane.ini.St4le1", "stale");
        // Starts at -1, so that a callback that never ran cannot pass for a sweep.
        int removed = -1;
        const auto writeWhileSwept = [&](int fd) {
            if (write(fd, "half", 4) != 4) {
                return false;
            }
            // The sweep falls between the two parts of the write, so a temporary lost here would
            // show in the result or in the final contents.
            removed = RemoveStaleTemporaries(path);
            return write(fd, " and the rest", 13) == 13;
        };
        ASSERT_TRUE(ReplaceFileAtomically(path, writeWhileSwept, Durability::Flushed, kind));
        EXPECT_EQ(removed, 1);  // the stale file, never the one being written
        EXPECT_EQ(ReadBytes(path), "half and the rest");
        EXPECT_THAT(test::EntryNames(folder), UnorderedElementsAreArray({"drivane.ini"}));
    }
}

TEST_F(AtomicFileTest, ReadWholeFileReadsEveryByte) {
    std::string big;
    for (int i = 0; i < 300000; ++i) {
        // Only the low eight bits of i * 7 are kept. As 7 is odd, they run through all 256 byte
        // values, zero and newline included.
        big += static_cast<char>(i * 7);
    }
    WriteBytes(path, big);
    WriteBytes(home.file("empty"), "");

    // Holds old text on purpose: a read has to replace it, for the empty file with nothing.
    std::string contents = "stale";
    ASSERT_TRUE(ReadWholeFile(path, contents));
    EXPECT_EQ(contents, big);
    ASSERT_TRUE(ReadWholeFile(home.file("empty"), contents));
    EXPECT_EQ(contents, "");

    // A failed read, of a missing file or of a folder, has to leave the caller's string alone.
    contents = "untouched";
    EXPECT_FALSE(ReadWholeFile(home.file("missing"), contents));
    EXPECT_FALSE(ReadWholeFile(folder, contents));
    EXPECT_EQ(contents, "untouched");
}

}  // namespace
}  // namespace drivane
