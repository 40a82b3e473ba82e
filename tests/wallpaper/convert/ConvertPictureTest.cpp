/*
 * Checks how ConvertPicture fails when the trouble lies with a path or an empty file: the source
 * is empty, missing or a folder, the target cannot be opened, or both are the same file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

using ConvertPictureTest = ConvertTest;

TEST_F(ConvertPictureTest, MissingSourcesAndFoldersAreNamedAndLeaveNoStaleTarget) {
    WriteBytes(target(), "left over from an earlier run");
    const std::string missing = home_.file("nowhere.jpg");
    // Refuses also fails if a target exists afterwards, so the file planted above must be gone
    // once the empty source is rejected.
    EXPECT_TRUE(Refuses("", PictureType::Bmp, "the file is empty"));
    try {
        ConvertPicture(missing, PictureType::Jpeg, target());
        // FAIL returns from the test instead of throwing EPictureError, so the catch below sees
        // only the converter's error.
        FAIL() << "converted a missing file";
    } catch (const EPictureError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read picture " + missing + ": the file does not exist");
    }
    EXPECT_NE(access(target().c_str(), F_OK), 0);
    try {
        ConvertPicture(home_.path().toStdString(), PictureType::Gif, target());
        FAIL() << "converted a folder";
    } catch (const EPictureError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read picture " + home_.path().toStdString() + ": it is not a file");
    }
}

TEST_F(ConvertPictureTest, AnUnwritableTargetIsReported) {
    const std::string source = Source(SmallBmp());
    const std::string target = home_.file("no/such/folder/out.bmp");
    try {
        ConvertPicture(source, PictureType::Bmp, target);
        FAIL() << "wrote into a missing folder";
    } catch (const EPictureError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot convert picture " + source + ": cannot write " + target +
                                                 " (No such file or directory)");
    }
}

TEST_F(ConvertPictureTest, APictureIsNeverConvertedOntoItself) {
    // Naming the source out.bmp makes its path equal target().
    const std::string source = Source(SmallBmp(), "out.bmp");
    ASSERT_EQ(source, target());
    EXPECT_THROW(ConvertPicture(source, PictureType::Bmp, target()), EPictureError);
    // Opening the target for writing would have truncated the source, so its bytes are compared as
    // well.
    EXPECT_EQ(ReadBytes(source), SmallBmp());
}

}  // namespace
}  // namespace drivane::test
