#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/DirectoryScan.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

namespace fs = std::filesystem;

class Collector : public ScanTarget {
public:
    bool IsBmpEnabled() const override { return bmp; }
    bool IsJpgEnabled() const override { return jpg; }
    bool IsGifEnabled() const override { return gif; }
    void AddCandidate(const std::string& path) override { found.push_back(path); }
    bool bmp = true, jpg = true, gif = true;
    std::vector<std::string> found;
};

// The same walk written plainly over std::filesystem, which lists entries in the order readdir gives them.
void Reference(const fs::path& dir, bool recurse, const Collector& types, std::vector<std::string>& out) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') {
            continue;
        }
        if (entry.is_directory()) {
            if (recurse) {
                Reference(entry.path(), true, types, out);
            }
            continue;
        }
        std::string ext = entry.path().extension().string();
        for (char& c : ext) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if ((ext == ".BMP" && types.bmp) || (ext == ".JPG" && types.jpg) || (ext == ".GIF" && types.gif)) {
            out.push_back(entry.path().string());
        }
    }
}

class DirectoryScanTest : public ::testing::Test {
protected:
    DirectoryScanTest() : root(home.file("pics")) {
        for (const char* file :
             {"a.jpg", "B.JPG", "c.Jpg", "d.jpeg", "e.bmp", "f.gif", "g.png", "h.b.gif", "noext",
              ".hidden.jpg", "photo.bmp.txt", "sub/one.jpg", "sub/deep/two.gif", "sub/deep/deeper/three.bmp",
              "sub/.secret/four.jpg", ".hiddendir/five.jpg", "other/six.jpg", "other/seven.gif"}) {
            test::WriteBytes(root + "/" + file, "x");
        }
    }
    std::vector<std::string> Scan(bool recurse) {
        ScanDirectory(root, recurse, types);
        return types.found;
    }
    std::vector<std::string> Expected(bool recurse) {
        std::vector<std::string> expected;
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
    EXPECT_EQ(found.size(), 6u);  // a.jpg B.JPG c.Jpg e.bmp f.gif h.b.gif
}

TEST_F(DirectoryScanTest, RecursionIsDepthFirstAndSkipsHiddenFolders) {
    const std::vector<std::string> found = Scan(true);
    EXPECT_EQ(found, Expected(true));
    EXPECT_EQ(found.size(), 11u);
    for (const std::string& path : found) {
        EXPECT_EQ(path.find("/."), std::string::npos) << path;
        EXPECT_EQ(path.find("//"), std::string::npos) << path;
    }
}

TEST_F(DirectoryScanTest, DisabledTypesAreIgnored) {
    types.jpg = false;
    types.gif = false;
    EXPECT_EQ(Scan(true), (std::vector<std::string>{root + "/e.bmp", root + "/sub/deep/deeper/three.bmp"}));
}

TEST_F(DirectoryScanTest, LinksAreFollowedButALoopEnds) {
    fs::create_directory_symlink(root, root + "/sub/deep/back-to-top");  // a loop to an ancestor
    fs::create_directory_symlink(root + "/other", root + "/sub/again");  // the same folder twice, no loop
    fs::create_symlink(root + "/a.jpg", root + "/other/linked.jpg");
    const std::vector<std::string> found = Scan(true);
    EXPECT_EQ(std::count(found.begin(), found.end(), root + "/sub/again/six.jpg"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), root + "/other/linked.jpg"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), root + "/sub/again/linked.jpg"), 1);
    for (const std::string& path : found) {
        EXPECT_EQ(path.find("back-to-top/sub"), std::string::npos) << path;
    }
}

TEST_F(DirectoryScanTest, MissingFolderGivesNothing) {
    ScanDirectory(root + "/gone", true, types);
    ScanDirectory(root + "/a.jpg", true, types);
    EXPECT_TRUE(types.found.empty());
}

}  // namespace
}  // namespace drivane
