// What a picture may cost: pixels, disk space, and no descriptor left open when a conversion is refused.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "ConvertFixture.h"

namespace drivane::test {
namespace {

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (folder != nullptr && readdir(folder) != nullptr) {
        ++count;
    }
    if (folder != nullptr) {
        closedir(folder);
    }
    return count;
}

// A GIF whose logical screen is `width` x `height` holding one 1 x 1 frame: 35 bytes, whatever the size.
std::string TinyGifOnAScreenOf(uint16_t width, uint16_t height) {
    std::string gif = "GIF89a";
    AppendLittle16(gif, width);
    AppendLittle16(gif, height);
    gif += std::string("\x80\x00\x00", 3);                 // a global map of two colours
    gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);     // black, white
    gif += std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10);  // the frame: at 0,0, 1 x 1, no local map
    gif += std::string("\x02\x02\x44\x01\x00", 5);         // LZW code size 2, one sub-block, end
    gif += ";";
    return gif;
}

using LimitsTest = ConvertTest;

TEST_F(LimitsTest, SmallFilesClaimingHugePicturesAreRefusedBeforeAnythingIsWritten) {
    const std::string gifBomb = TinyGifOnAScreenOf(36000, 36000);
    ASSERT_EQ(gifBomb.size(), 35u);
    // Run-length data that ends at once: 65535 x 65535 pixels of index 0 in a few bytes.
    BmpInput rle{.width = 65535, .height = 65535, .bitCount = 8, .compression = 1};
    rle.palette = {Rgb{1, 2, 3}};
    rle.pixels = std::string("\x00\x01", 2);
    // A long, thin picture within every side limit but with too many pixels.
    BmpInput thin{.width = 65535, .height = 8192, .bitCount = 1};
    thin.palette = {Rgb{1, 2, 3}, Rgb{4, 5, 6}};
    thin.pixels = std::string(4, '\0');
    const struct {
        const char* name;
        std::string bytes;
        PictureType type;
    } bombs[] = {
        {"GIF screen 36000 x 36000", gifBomb, PictureType::Gif},
        {"RLE BMP 65535 x 65535", rle.Bytes(), PictureType::Bmp},
        {"BMP 65535 x 8192", thin.Bytes(), PictureType::Bmp},
    };
    for (const auto& bomb : bombs) {
        EXPECT_TRUE(Refuses(bomb.bytes, bomb.type, "the picture is too large")) << bomb.name;
    }
    // The largest picture we take, for contrast: written in full.
    BmpFile bmp;
    ASSERT_TRUE(Convert(TinyGifOnAScreenOf(16384, 16), PictureType::Gif, bmp));
    EXPECT_EQ(bmp.width, 16384);
}

// A file system of 1 MB of our own, mounted on `folder`; mounting one needs root, which CI has.
bool MountSmallFileSystem(const std::string& folder) {
    return geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
}

TEST_F(LimitsTest, APictureLargerThanTheFreeSpaceIsRefusedWithItsSize) {
    const std::string small = home_.file("small");
    WriteBytes(small + "/.keep", "");
    if (!MountSmallFileSystem(small)) {
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    }
    const std::string source = Source(TinyGifOnAScreenOf(1000, 1000));
    const std::string target = small + "/out.bmp";
    std::string message;
    try {
        ConvertPicture(source, PictureType::Gif, target);
    } catch (const EPictureError& error) {
        message = error.what();
    }
    const bool leftOver = access(target.c_str(), F_OK) == 0;
    umount2(small.c_str(), MNT_DETACH);
    // 1000 x 1000 at 3 bytes a pixel and the header: 3,000,054 bytes.
    EXPECT_EQ(message, "Cannot convert picture " + source +
                           ": not enough disk space for the wallpaper (needs 2.9 MB)");
    EXPECT_FALSE(leftOver);
}

// The new bitmap is written beside the one it replaces: when only the old one's place makes room, the
// change still happens; when not even that is enough, the old bitmap stays.
TEST_F(LimitsTest, TheReplacedBitmapsPlaceCountsAsFree) {
    const std::string small = home_.file("small");
    WriteBytes(small + "/.keep", "");
    if (!MountSmallFileSystem(small)) {
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    }
    const std::string bitmap = small + "/drivane.bmp";
    const std::string temporary = small + "/.drivane.bmp.new";
    const auto convertBeside = [&](uint16_t side) {
        const std::string source = Source(TinyGifOnAScreenOf(side, side));
        const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::string message;
        try {
            ConvertPictureInto(source, PictureType::Gif, fd, bitmap, nullptr);
        } catch (const EPictureError& error) {
            message = error.what();
        }
        close(fd);
        unlink(temporary.c_str());
        return message;
    };
    // 600 KB of old bitmap leave about 440 KB free: 400 x 400 (469 KB) fits only in the old one's place,
    // 600 x 600 (1.03 MB) not even there.
    WriteBytes(bitmap, std::string(600000, 'x'));
    const std::string tooLarge = convertBeside(600);
    const bool oldKept = access(bitmap.c_str(), F_OK) == 0;
    const std::string fits = convertBeside(400);
    umount2(small.c_str(), MNT_DETACH);
    EXPECT_NE(tooLarge.find("not enough disk space for the wallpaper (needs 1.0 MB)"), std::string::npos)
        << tooLarge;
    EXPECT_TRUE(oldKept);
    EXPECT_EQ(fits, "");
}

TEST_F(LimitsTest, ARefusedTargetLeavesNoDescriptorOpen) {
    // /dev/full opens for writing but cannot be given a size: the bitmap writer fails after the open.
    const std::string target = home_.file("full.bmp");
    ASSERT_EQ(symlink("/dev/full", target.c_str()), 0);
    const std::string source = Source(TinyGifOnAScreenOf(4, 4));
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(ConvertPicture(source, PictureType::Gif, target), EPictureError);
        symlink("/dev/full", target.c_str());  // the failed conversion removes the link, never /dev/full
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(access("/dev/full", F_OK), 0);
}

}  // namespace
}  // namespace drivane::test
