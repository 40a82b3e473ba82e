/*
 * Encodes small pictures of flat colours as HEIC or AVIF at run time, converts them to BMP and
 * compares a few pixels with the colours that went in, allowing for lossy coding. The refusal
 * tests start from the same kind of encoded file, then cut it, overwrite parts of it or change its
 * stated size, and expect an exact reason. Since nearly all input comes from EncodeHeif, the
 * fixture skips every test when the encoders are not available.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertFixture.h"
#include "HeifEncoder.h"

// A namespace of its own: the unity build compiles the test files together.
namespace drivane::test::heif_convert {
namespace {

using pictures::EncodeHeif;
using pictures::HeifPicture;

constexpr int kBlock = 16;

// Flat 16x16 blocks side by side, one row of them; the last is one pixel wider, so the picture has an odd
// width (stored coded larger and cropped) and BMP rows need padding. Colours come as RGBA.
struct Blocks {
    // Needs at least one entry, and each entry needs four values if alpha is used; At and Picture
    // index without checking.
    std::vector<std::vector<uint8_t>> colours;
    // Six blocks give 6 * 16 + 1 = 97 pixels, a BMP row of 291 bytes padded to 292.
    int width() const { return static_cast<int>(colours.size()) * kBlock + 1; }
    int height() const { return kBlock; }
    // The clamp gives the extra last column to the last block: with six blocks, x = 96 yields 6,
    // which becomes 5.
    const std::vector<uint8_t>& At(int x) const {
        return colours[static_cast<std::size_t>(std::min(x / kBlock, static_cast<int>(colours.size()) - 1))];
    }
    // Samples go in row by row from the top, three or four bytes a pixel to match `alpha`. Coding
    // and depth are left for the caller to set on the result.
    HeifPicture Picture(bool alpha) const {
        HeifPicture picture{.width = width(), .height = height(), .alpha = alpha};
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const std::vector<uint8_t>& colour = At(x);
                picture.samples.insert(picture.samples.end(), colour.begin(),
                                       colour.begin() + (alpha ? 4 : 3));
            }
        }
        return picture;
    }
};

// Lossy coding and 4:2:0 chroma leave the middle of a flat block within a few steps of its colour.
constexpr int kTolerance = 10;

void ExpectBlockCentres(const BmpFile& bmp, const std::vector<Rgb>& expected) {
    ASSERT_EQ(bmp.bitCount, 24);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Block 2 is read at x = 2 * 16 + 8 = 40, y = 8, well away from the block edges, where
        // subsampled chroma mixes neighbouring colours.
        const int x = static_cast<int>(i) * kBlock + kBlock / 2;
        EXPECT_LE(Distance(bmp.Pixel(x, kBlock / 2), expected[i]), kTolerance)
            << "block " << i << " is " << bmp.Pixel(x, kBlock / 2) << ", expected " << expected[i];
    }
}

// The last colour has three different channel values, so any mix-up of channels shows. Every alpha
// is 255, so dropping it in Opaque loses nothing.
const Blocks kColours{{{255, 0, 0, 255},
                       {0, 255, 0, 255},
                       {0, 0, 255, 255},
                       {255, 255, 255, 255},
                       {0, 0, 0, 255},
                       {200, 120, 40, 255}}};

std::vector<Rgb> Opaque(const Blocks& blocks) {
    std::vector<Rgb> colours;
    for (const auto& colour : blocks.colours) {
        colours.push_back({colour[0], colour[1], colour[2]});
    }
    return colours;
}

// Finds the 'ispe' property (the coded size) and puts other sides into it.
std::string WithCodedSize(std::string heif, uint32_t width, uint32_t height) {
    const std::size_t box = heif.find("ispe");
    if (box == std::string::npos) {
        // ADD_FAILURE does not return, so the unchanged bytes are handed back and the test goes
        // on, already marked as failed.
        ADD_FAILURE() << "no ispe box";
        return heif;
    }
    // After the four-letter type come four bytes of version and flags, so the width starts at +8
    // and the height at +12, both big-endian: 20000 is stored as 00 00 4E 20.
    for (int i = 0; i < 4; ++i) {
        heif[box + 8 + static_cast<std::size_t>(i)] = static_cast<char>(width >> (24 - 8 * i));
        heif[box + 12 + static_cast<std::size_t>(i)] = static_cast<char>(height >> (24 - 8 * i));
    }
    return heif;
}

class HeifConvertTest : public ConvertTest {
protected:
    // A skip in SetUp keeps the test body from running, so the tests need no check of their own.
    void SetUp() override {
        if (!pictures::CanEncodeHeif()) {
            GTEST_SKIP() << "this libheif cannot make HEIC and AVIF pictures (no x265 or aom encoder)";
        }
    }
};

TEST_F(HeifConvertTest, HeicAndAvifOfEveryDepthBecomeA24BitBmpOfTheirColours) {
    struct Case {
        const char* name;
        bool av1;
        int bits;
    };
    // The same 8-bit samples go in each time and the same colours must come out, so samples not
    // scaled back properly from 10 or 12 bits would show as wrong colours.
    for (const Case& c : {Case{"HEIC 8-bit", false, 8}, Case{"HEIC 10-bit", false, 10},
                          Case{"AVIF 8-bit", true, 8}, Case{"AVIF 12-bit", true, 12}}) {
        SCOPED_TRACE(c.name);
        HeifPicture picture = kColours.Picture(false);
        picture.av1 = c.av1;
        picture.bits = c.bits;
        const std::string heif = EncodeHeif(picture);
        ASSERT_FALSE(heif.empty());
        BmpFile bmp;
        ASSERT_TRUE(Convert(heif, PictureType::Heif, bmp));
        EXPECT_EQ(bmp.width, kColours.width());
        EXPECT_EQ(bmp.height, kColours.height());
        ExpectBlockCentres(bmp, Opaque(kColours));
    }
}

TEST_F(HeifConvertTest, TransparencyShowsBlackBehindThePicture) {
    const Blocks blocks{{{255, 0, 0, 255}, {255, 255, 255, 128}, {0, 255, 0, 0}, {40, 200, 120, 255}}};
    for (const bool av1 : {false, true}) {
        SCOPED_TRACE(av1 ? "AVIF" : "HEIC");
        HeifPicture picture = blocks.Picture(true);
        picture.av1 = av1;
        BmpFile bmp;
        ASSERT_TRUE(Convert(EncodeHeif(picture), PictureType::Heif, bmp));
        // White at alpha 128 over black gives 255 * 128 / 255 = 128 in each channel, and green at
        // alpha 0 vanishes into black.
        ExpectBlockCentres(bmp, {{255, 0, 0}, {128, 128, 128}, {0, 0, 0}, {40, 200, 120}});
    }
}

TEST_F(HeifConvertTest, TheFilesOwnTurnIsAppliedOnce) {
    // 32x16, red above blue. The file asks for a quarter turn clockwise: red ends up on the right of a
    // 16x32 picture.
    HeifPicture picture{.width = 32, .height = 16, .orientation = 6};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture.samples.insert(picture.samples.end(), {static_cast<uint8_t>(y < 8 ? 255 : 0), 0,
                                                           static_cast<uint8_t>(y < 8 ? 0 : 255)});
        }
    }
    BmpFile bmp;
    ASSERT_TRUE(Convert(EncodeHeif(picture), PictureType::Heif, bmp));
    // A turn left out or applied twice would give 32x16, so the size alone catches both. A turn
    // the wrong way keeps 16x32 but swaps the colours, which the two pixels below catch.
    ASSERT_EQ(bmp.width, 16);
    ASSERT_EQ(bmp.height, 32);
    EXPECT_LE(Distance(bmp.Pixel(12, 16), Rgb{255, 0, 0}), kTolerance) << bmp.Pixel(12, 16);
    EXPECT_LE(Distance(bmp.Pixel(3, 16), Rgb{0, 0, 255}), kTolerance) << bmp.Pixel(3, 16);
}

TEST_F(HeifConvertTest, BrokenFilesAreRefused) {
    const std::string heif = EncodeHeif(kColours.Picture(false));
    ASSERT_GT(heif.size(), 200u);
    const std::size_t meta = heif.find("meta");
    std::string damagedMeta = heif;
    // Skips the type name and the version and flags, so the 'meta' box is still found and only the
    // boxes inside it are spoilt.
    damagedMeta.replace(meta + 8, 24, std::string(24, '\xEE'));
    std::string codedGarbage = heif;
    const std::size_t mdat = heif.find("mdat");
    // Overwrites everything after the 'mdat' name up to the end without changing the length. The
    // box sizes still fit the file, so the reason is damage, not missing bytes.
    codedGarbage.replace(mdat + 4, heif.size() - mdat - 4, std::string(heif.size() - mdat - 4, '\x5A'));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Literals with zero bytes need an explicit length, and "ft" stands apart because the \x18
    // escape would otherwise swallow the f. A box's size comes four bytes before its name, so
    // cutting at meta - 4 ends exactly where the file type box does.
    const std::vector<Case> cases = {
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "not a HEIF picture"},
        {"cut inside the box type",
         std::string("\x00\x00\x00\x18"
                     "ft",
                     6),
         "the file is incomplete"},
        {"only the file type box", heif.substr(0, meta - 4), "the file is damaged"},
        {"cut inside the coded picture", heif.substr(0, heif.size() - 40), "the file is incomplete"},
        {"cut in half", heif.substr(0, heif.size() / 2), "the file is incomplete"},
        {"its item boxes overwritten", damagedMeta, "the file is damaged"},
        {"its coded picture overwritten", codedGarbage, "the file is damaged"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Refuses(c.bytes, PictureType::Heif, c.reason)) << c.name;
    }
}

TEST_F(HeifConvertTest, OversizedPicturesAreRefusedBeforeDecoding) {
    // Only the stated size is changed later; the coded picture stays small, so the refusal has to
    // come from the header.
    const std::string heif = EncodeHeif(kColours.Picture(false));
    struct Case {
        uint32_t width;
        uint32_t height;
        const char* reason;
    };
    // Each case meets a different limit: 20000 x 20000 is 400 million pixels; 2097152 x 16 is only
    // about 34 million, so its long side must be what is refused; 16000 x 16000, 256 million,
    // passes both checks and fails on memory.
    for (const Case& c : {
             Case{20000, 20000, "the picture is too large"},  // more pixels than any wallpaper
             Case{1u << 21, 16, "the picture is too large"},  // a side past the longest we take
             Case{16000, 16000, "the picture needs more than 1024 MB of memory to decode"},
         }) {
        EXPECT_TRUE(Refuses(WithCodedSize(heif, c.width, c.height), PictureType::Heif, c.reason))
            << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace drivane::test::heif_convert
