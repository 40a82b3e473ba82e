#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ConvertFixture.h"

// The converted file's permission bits, which only Linux has.
namespace drivane::test {
namespace {

using ConvertPictureTest = ConvertTest;

TEST_F(ConvertPictureTest, TheTargetIsReplacedWithMode0644) {
    WriteBytes(target(), std::string(1000, 'x'));  // longer than the new file
    chmod(target().c_str(), 0600);
    const mode_t old = umask(022);
    BmpFile bmp;
    const ::testing::AssertionResult converted = Convert(SmallBmp(), PictureType::Bmp, bmp);
    umask(old);
    ASSERT_TRUE(converted);
    struct stat status {};
    ASSERT_EQ(stat(target().c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 54 + 16);
    // O_CREAT's mode applies only to new files; an existing target keeps its bits (the caller's temporary
    // path is normally new).
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    unlink(target().c_str());
    ASSERT_TRUE(Convert(SmallBmp(), PictureType::Bmp, bmp));
    ASSERT_EQ(stat(target().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace drivane::test
