/*
 * Runs the directory scan on real folders built in a temporary home and checks which picture paths
 * reach the collector. Plain trees are compared with a simple second walk that serves as the
 * model, while links, pipes, deep nesting and pseudo file systems have expectations written out by
 * hand. The collector carries the enabled types into the scan and gathers the results, so its
 * flags must be set before scanning and its list emptied between scans of one test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "library/DirectoryScan.h"
#include "library/ScanCollector.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

namespace fs = std::filesystem;

using Collector = test::ScanCollector;

// The same walk written plainly over std::filesystem, which lists entries in the order readdir gives them.
void Reference(const fs::path& dir, bool recurse, const Collector& types, std::vector<std::string>& out) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') {
            continue;
        }
        // This test follows links, and the walk keeps no record of folders visited, so it suits
        // only trees without link loops.
        if (entry.is_directory()) {
            if (recurse) {
                Reference(entry.path(), true, types, out);
            }
            continue;
        }
        std::string ext = entry.path().extension().string();
        for (char& c : ext) {
            // The cast to unsigned char matters because toupper is undefined for negative char
            // values, which bytes of UTF-8 names can be.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const bool jpeg = ext == ".JPG" || ext == ".JPEG" || ext == ".JPE" || ext == ".JFIF";
        const bool heic = ext == ".HEIC" || ext == ".HEIF" || ext == ".AVIF";
        // The whole last extension is compared: h.b.gif counts as a GIF, while photo.bmp.txt,
        // p.jpg2 and r.jpegs match nothing.
        if ((ext == ".BMP" && types.bmp) || (jpeg && types.jpg) || (ext == ".GIF" && types.gif) ||
            (ext == ".PNG" && types.png) || (ext == ".WEBP" && types.webp) || (heic && types.heic)) {
            out.push_back(entry.path().string());
        }
    }
}

// The files hold a single byte that is no image data, so a picture is recognised here by its name
// alone. The list mixes letter case, near-miss extensions, hidden names and nested folders.
class DirectoryScanTest : public ::testing::Test {
protected:
    DirectoryScanTest() : root(home.file("pics")) {
        for (const char* file : {"a.jpg",
                                 "B.JPG",
                                 "c.Jpg",
                                 "d.jpeg",
                                 "e.bmp",
                                 "f.gif",
                                 "g.png",
                                 "h.b.gif",
                                 "noext",
                                 "i.WebP",
                                 "j.heic",
                                 "k.AVIF",
                                 "l.heif",
                                 "m.jfif",
                                 "n.Jpe",
                                 "o.tiff",
                                 "p.jpg2",
                                 "q.pn",
                                 "r.jpegs",
                                 ".hidden.jpg",
                                 "photo.bmp.txt",
                                 "sub/one.jpg",
                                 "sub/deep/two.gif",
                                 "sub/deep/deeper/three.bmp",
                                 "sub/.secret/four.jpg",
                                 ".hiddendir/five.jpg",
                                 "other/six.jpg",
                                 "other/seven.gif"}) {
            test::WriteBytes(root + "/" + file, "x");
        }
    }
    std::vector<std::string> Scan(bool recurse) {
        // The list is not cleared first, so a test that scans again with the same collector has to
        // do it.
        ScanDirectory(root, recurse, types);
        return types.found;
    }
    std::vector<std::string> Expected(bool recurse) {
        std::vector<std::string> expected;
        // Reads the same type flags as the scan, so flags changed between the two calls would make
        // the lists disagree.
        Reference(root, recurse, types, expected);
        return expected;
    }
    test::TempHome home;
    std::string root;
    Collector types;
};

TEST_F(DirectoryScanTest, FlatScanTakesEnabledPicturesInFileSystemOrder) {
    const std::vector<std::string> found = Scan(false);
    EXPECT_EQ(found, Expected(false));
    // a.jpg B.JPG c.Jpg d.jpeg e.bmp f.gif g.png h.b.gif i.WebP j.heic k.AVIF l.heif m.jfif n.Jpe
    EXPECT_EQ(found.size(), 14u);
}

TEST_F(DirectoryScanTest, RecursionIsDepthFirstAndSkipsHiddenFolders) {
    const std::vector<std::string> found = Scan(true);
    EXPECT_EQ(found, Expected(true));
    // The 14 pictures at the top plus one.jpg, two.gif, three.bmp, six.jpg and seven.gif. Those in
    // .secret and .hiddendir stay out.
    EXPECT_EQ(found.size(), 19u);
    for (const std::string& path : found) {
        // A slash followed by a dot would betray a hidden file or folder, and a double slash a
        // badly joined path.
        EXPECT_EQ(path.find("/."), std::string::npos) << path;
        EXPECT_EQ(path.find("//"), std::string::npos) << path;
    }
}

TEST_F(DirectoryScanTest, DisabledTypesAreIgnored) {
    types.jpg = false;
    types.gif = false;
    types.png = false;
    types.webp = false;
    types.heic = false;
    EXPECT_EQ(Scan(true), (std::vector<std::string>{root + "/e.bmp", root + "/sub/deep/deeper/three.bmp"}));
    types.bmp = false;
    types.heic = true;
    // Drops the two BMP paths of the first scan, which would otherwise mix with the HEIC results.
    types.found.clear();
    std::vector<std::string> heic = Scan(false);
    // Sorted because the file system may list the three names in any order. One flag covers .heic,
    // .heif and .avif.
    std::sort(heic.begin(), heic.end());
    EXPECT_EQ(heic, (std::vector<std::string>{root + "/j.heic", root + "/k.AVIF", root + "/l.heif"}));
}

TEST_F(DirectoryScanTest, EachFolderIsWalkedOnceHoweverManyLinksLeadThere) {
    fs::create_directory_symlink(root, root + "/sub/deep/back-to-top");  // a loop to an ancestor
    fs::create_directory_symlink(root + "/other", root + "/sub/again");  // the same folder twice, no loop
    // Links to files are treated differently from links to folders: this one counts as a picture
    // of its own, although a.jpg is found too.
    fs::create_symlink(root + "/a.jpg", root + "/other/linked.jpg");
    const std::vector<std::string> found = Scan(true);
    // Counts paths that end in the name. The leading slash in the argument keeps a longer file
    // name with the same ending from matching, and the size check keeps the subtraction from
    // wrapping around.
    const auto named = [&](const std::string& name) {
        return std::count_if(found.begin(), found.end(), [&](const std::string& path) {
            return path.size() > name.size() &&
                   path.compare(path.size() - name.size(), name.size(), name) == 0;
        });
    };
    EXPECT_EQ(named("/six.jpg"), 1);
    EXPECT_EQ(named("/linked.jpg"), 1);
    EXPECT_EQ(named("/a.jpg"), 1);
    EXPECT_EQ(found.size(), 20u);  // the nineteen pictures and the link to one
    for (const std::string& path : found) {
        EXPECT_EQ(path.find("back-to-top/"), std::string::npos) << path;
    }
}

// Two links to the next level on each of 18 levels: 2^18 paths lead to the one picture at the bottom.
TEST_F(DirectoryScanTest, AGraphOfLinksIsWalkedOnceNotOncePerPath) {
    const std::string graph = home.file("graph");
    for (int level = 0; level < 18; ++level) {
        const std::string here = graph + "/" + std::to_string(level);
        fs::create_directories(here);
        // The link is made before its target exists. The next round creates that folder, and
        // writing bottom.jpg creates the last one, 18.
        fs::create_directory_symlink(graph + "/" + std::to_string(level + 1), here + "/left");
        fs::create_directory_symlink(graph + "/" + std::to_string(level + 1), here + "/right");
    }
    test::WriteBytes(graph + "/18/bottom.jpg", "x");
    ScanDirectory(graph + "/0", true, types);
    ASSERT_EQ(types.found.size(), 1u);
    // Either link may be taken at a level, so just the last 11 characters, the length of
    // /bottom.jpg, are fixed.
    EXPECT_EQ(types.found.front().substr(types.found.front().size() - 11), "/bottom.jpg");
}

// The walk holds few descriptors, whatever the depth.
TEST_F(DirectoryScanTest, APictureFarDownIsFoundUnderASmallOpenFileLimit) {
    // Made folder by folder: the whole path is longer than the system lets one call name.
    fs::create_directory(home.file("deep"));
    std::string deep = home.file("deep");
    int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 1500 && fd >= 0; ++level) {
        ASSERT_EQ(mkdirat(fd, "folder", 0700), 0);
        // The child is opened before its parent is closed, so building the tree needs two
        // descriptors at most. A failed open leaves fd negative, which ends the loop and is caught
        // by the assertion below it.
        const int next = openat(fd, "folder", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        deep += "/folder";
    }
    ASSERT_GE(fd, 0);
    const int picture = openat(fd, "far.gif", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(picture, 0);
    close(picture);
    close(fd);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Far fewer than the 1500 levels, so a walk that kept a folder open per level would run out.
    // Only the soft limit is lowered, which lets the process raise it again afterwards.
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    ScanDirectory(home.file("deep"), true, types);
    // Restored before the result is checked, so the cleanup and later tests run under the normal
    // limit.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(types.found, std::vector<std::string>{deep + "/far.gif"});

    // Taken down from the top, since no single call can name the bottom: each time the second level moves
    // up in place of the first.
    const int top = open(home.file("deep").c_str(), O_RDONLY | O_DIRECTORY);
    // Moving the second level out empties the first, which can then be removed. After 1499 rounds
    // a single folder with far.gif is left, the rename finds no inner folder, and the loop ends.
    while (renameat(top, "folder/folder", top, "next") == 0) {
        unlinkat(top, "folder", AT_REMOVEDIR);
        renameat(top, "next", top, "folder");
    }
    unlinkat(top, "folder/far.gif", 0);
    unlinkat(top, "folder", AT_REMOVEDIR);
    close(top);
}

TEST_F(DirectoryScanTest, OnlyRegularFilesWithRecordableNamesAreCandidates) {
    const std::string odd = home.file("odd");
    test::WriteBytes(odd + "/real.jpg", "x");
    fs::create_symlink(odd + "/real.jpg", odd + "/link.jpg");
    fs::create_symlink(odd + "/nowhere.jpg", odd + "/dangling.jpg");
    // A pipe with a picture's name must be refused, since opening one for reading waits until a
    // writer appears.
    ASSERT_EQ(mkfifo((odd + "/pipe.jpg").c_str(), 0600), 0);
    fs::create_directory(odd + "/folder.jpg");
    // Line breaks rule a path out wherever they occur: in the file name, as here and with the
    // carriage return, or in a parent folder, as with inside.bmp.
    test::WriteBytes(odd + "/two\nlines.jpg", "x");
    test::WriteBytes(odd + "/carriage\rreturn.gif", "x");
    test::WriteBytes(odd + "/line\nbreak/inside.bmp", "x");
    ScanDirectory(odd, true, types);
    std::sort(types.found.begin(), types.found.end());
    EXPECT_EQ(types.found, (std::vector<std::string>{odd + "/link.jpg", odd + "/real.jpg"}));
}

// Answers yes to the first question and no to the second, and the counter shows whether the scan
// asked again after the no.
class StoppingCollector : public Collector {
public:
    bool KeepGoing() override { return ++asked < 2; }
    int asked = 0;
};

TEST_F(DirectoryScanTest, ALongScanAsksToGoOnAndStopsWhenTold) {
    const std::string many = home.file("many");
    // All files lie in one folder and are numerous enough for the scan to ask twice while still
    // reading it.
    for (int i = 0; i < 3000; ++i) {
        test::WriteBytes(many + "/" + std::to_string(i) + ".jpg", "x");
    }
    StoppingCollector stopping;
    ScanDirectory(many, true, stopping);
    EXPECT_EQ(stopping.asked, 2);
    EXPECT_TRUE(stopping.found.empty()) << "a stopped scan delivers nothing of the folder it was reading";
    ScanDirectory(many, true, types);
    EXPECT_EQ(types.found.size(), 3000u);
}

// /proc links to every process's working and root folder: a scan that entered it would record the
// pictures of the working folder under /proc/self/task/<id>/cwd/... (and walk the whole system through
// root). Pseudo file systems are known by their type, so a link to one or the folder itself is passed over.
TEST_F(DirectoryScanTest, PseudoFileSystemsAreNotEntered) {
    const std::string elsewhere = home.file("working");
    test::WriteBytes(elsewhere + "/only-through-proc.jpg", "x");
    const std::vector<std::string> expected =
        Expected(true);  // before the links: the plain walk follows them
    fs::create_directory_symlink("/proc/self/task", root + "/tasks");
    fs::create_directory_symlink("/sys/kernel", root + "/kernel");
    const fs::path before = fs::current_path();
    // With this as the working folder, a cwd link under /proc/self/task leads to
    // only-through-proc.jpg, so a scan that entered /proc would have a picture to give itself away
    // with.
    fs::current_path(elsewhere);
    const std::vector<std::string> found = Scan(true);
    Collector direct;
    // Here the pseudo file system is the starting folder itself, not something reached through a
    // link.
    ScanDirectory("/proc/self", true, direct);
    // Restored before the checks, so the process no longer stands in a folder that the fixture is
    // about to remove.
    fs::current_path(before);
    for (const std::string& path : found) {
        EXPECT_EQ(path.find("/tasks/"), std::string::npos) << path;
        EXPECT_EQ(path.find("/kernel/"), std::string::npos) << path;
    }
    EXPECT_EQ(found, expected) << "the real pictures are all still found";
    EXPECT_TRUE(direct.found.empty());
}

TEST_F(DirectoryScanTest, MissingFolderGivesNothing) {
    ScanDirectory(root + "/gone", true, types);
    // A file given as the starting folder is handled like a missing one: no result and no
    // exception, even though its name is that of a picture.
    ScanDirectory(root + "/a.jpg", true, types);
    EXPECT_TRUE(types.found.empty());
}

}  // namespace
}  // namespace drivane
