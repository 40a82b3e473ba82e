// The size read from a picture's header: equal to the converted bitmap's, never a crash.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ConvertFixture.h"
#include "Corpora.h"
#include "HeifEncoder.h"
#include "wallpaper/convert/PictureSizeReader.h"

namespace drivane::test {
namespace {

// Built from a list of four chars, so zero bytes are kept; each cast drops all but the low byte of
// the shifted value. 30 becomes 00 00 00 1E.
std::string BigEndian32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// An ISO box of `type` holding `body`; a full box has its version and flags in front.
std::string Box(const std::string& type, const std::string& body) {
    return BigEndian32(static_cast<uint32_t>(body.size() + 8)) + type + body;
}
std::string FullBox(const std::string& type, uint8_t version, const std::string& body) {
    return Box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + body);
}

// The boxes of a HEIF file around item 1 with the given item properties, all associated with it in this
// order; no coded picture (the size never needs one).
struct HeifBoxes {
    // Complete boxes, whose order matters: a crop to 81 x 41 and then a quarter turn gives 41 x
    // 81, while a crop listed after a turn applies to the turned picture.
    std::vector<std::string> properties;
    std::string brands = "mif1heic";
    // The boxes describe item 1, so a 2 here names a primary item that is not listed. Bytes()
    // writes it as a single low byte, which limits it to 255.
    uint16_t primary = 1;
    // The box used in the test sets its 32-bit size to 1, which moves the real size into the 64
    // bits after the type: 16 bytes of header and 6 of body make 22.
    std::string before = {};  // boxes between 'ftyp' and 'meta'

    std::string Bytes() const {
        // Item id 1, no protection, type hvc1 and an empty name. The explicit lengths keep the
        // zero bytes, at which a plain literal would end.
        const std::string infe =
            FullBox("infe", 2, std::string("\0\1\0\0", 4) + "hvc1" + std::string("\0", 1));
        std::string ipco;
        std::string associations;
        for (std::size_t i = 0; i < properties.size(); ++i) {
            ipco += properties[i];
            // One byte per property: the top bit marks it essential, the other seven hold its
            // position in ipco counted from 1. The first gives 0x81, the second 0x82; 127 is the
            // most that fits.
            associations += static_cast<char>(0x80 | (i + 1));
        }
        const std::string ipma = FullBox(
            "ipma", 0,
            BigEndian32(1) + std::string("\0\1", 2) + static_cast<char>(properties.size()) + associations);
        // The 13 zero bytes after pict are 12 reserved ones and an empty name. There is no box
        // locating coded data, so a reader has to get the size from the properties alone.
        const std::string meta = FullBox(
            "meta", 0,
            FullBox("hdlr", 0, std::string(4, '\0') + "pict" + std::string(13, '\0')) +
                FullBox("pitm", 0, std::string(1, '\0') + static_cast<char>(primary)) +
                FullBox("iinf", 0, std::string("\0\1", 2) + infe) + Box("iprp", Box("ipco", ipco) + ipma));
        return Box("ftyp", "heic" + std::string(4, '\0') + brands) + before + meta;
    }
};

std::string Ispe(uint32_t width, uint32_t height) {
    return FullBox("ispe", 0, BigEndian32(width) + BigEndian32(height));
}
// The angle counts quarter turns anti-clockwise; 1 swaps the sides and 2 keeps them.
std::string Irot(uint8_t quarterTurns) {
    return Box("irot", std::string(1, static_cast<char>(quarterTurns)));
}
// Width and height are fractions and both offsets are 0/1, which centres the crop. 199/2 by 3/1 is
// 99.5 x 3, and the size expected for it is 100 x 3.
std::string Clap(uint32_t widthN, uint32_t widthD, uint32_t heightN, uint32_t heightD) {
    return Box("clap", BigEndian32(widthN) + BigEndian32(widthD) + BigEndian32(heightN) +
                           BigEndian32(heightD) + BigEndian32(0) + BigEndian32(1) + BigEndian32(0) +
                           BigEndian32(1));
}

JpegPicture FlatJpeg(int width, int height) {
    JpegPicture picture{.width = width, .height = height};
    picture.samples.assign(static_cast<std::size_t>(width) * height * 3, 0x80);
    return picture;
}

// Width and height are those of the stored picture; the tag goes into an Exif block without
// turning the samples. With tag 6 a 24 x 10 picture is therefore expected to read as 10 x 24.
std::string JpegWithOrientation(int width, int height, uint16_t tag, bool bigEndian = true) {
    return WithApp1(EncodeJpeg(FlatJpeg(width, height)), {OrientationExif(tag, bigEndian)});
}

// Screen and frame are set separately so that the screen can be 0 x 0: a frame of 4 x 5 at 2, 3
// then reaches 2 + 4 = 6 and 3 + 5 = 8, the size expected.
GifPicture FlatGif(int screenWidth, int screenHeight, int left, int top, int width, int height) {
    GifFrame frame{.left = left, .top = top, .width = width, .height = height};
    frame.indexes.assign(static_cast<std::size_t>(width) * height, 0);
    return GifPicture{
        .width = screenWidth, .height = screenHeight, .globalMap = {{1, 2, 3}, {4, 5, 6}}, .frames = {frame}};
}

PngPicture FlatPng(int width, int height, bool interlaced = false) {
    PngPicture picture{.width = width, .height = height, .interlaced = interlaced};
    picture.samples.assign(static_cast<std::size_t>(width) * height * 3, 200);
    return picture;
}

WebpPicture FlatWebp(int width, int height, bool lossless) {
    WebpPicture picture{.width = width, .height = height, .lossless = lossless};
    picture.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    return picture;
}

class PictureSizeTest : public ConvertTest {
protected:
    // What the header of a file holding `bytes` tells.
    SizeReading Read(const std::string& bytes, PictureType type) {
        return ReadPictureSize(Source(bytes), type);
    }
};

// A size, or no size for the reason given.
struct Expected {
    std::optional<PictureSize> size;
    std::string reason = {};
};

::testing::AssertionResult Tells(const SizeReading& reading, const Expected& expected) {
    if (reading.size != expected.size || reading.reason != expected.reason) {
        auto failure = ::testing::AssertionFailure();
        if (reading.size) {
            failure << "read " << reading.size->width << "x" << reading.size->height;
        } else {
            failure << "no size: " << reading.reason;
        }
        return failure;
    }
    // An answer drawn from a file's content must be lasting, refusals included; files that cannot
    // be opened are checked without this function.
    if (!reading.lasting) {
        return ::testing::AssertionFailure() << "the answer does not last";
    }
    return ::testing::AssertionSuccess();
}

// Runs a table of small files through ReadPictureSize and compares the size or the reason. Several
// are valid files edited or cut at one place, so that a single fault explains the result.
TEST_F(PictureSizeTest, HeadersOfEachType) {
    using T = PictureType;
    const std::string jpeg = EncodeJpeg(FlatJpeg(24, 10));
    const std::string damaged = "the file is damaged";
    const std::string incomplete = "the file is incomplete";
    std::string lossless = jpeg;  // the frame header's marker says SOF3
    lossless[lossless.find("\xFF\xC0") + 1] = '\xC3';
    // Tag 8 swaps the sides and tag 1 does not, so the expected 10 x 24 shows which Exif block
    // counted.
    std::string xmpFirst = WithApp1(jpeg, {"http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x/>",
                                           OrientationExif(8, false), OrientationExif(1)});
    BmpInput topDown{.width = 5, .height = -3};
    topDown.pixels = std::string(16 * 3, '\0');
    BmpInput os2{.headerSize = 12, .width = 3, .height = 4};
    os2.pixels = std::string(12 * 4, '\0');
    BmpInput noPlanes{.width = 2, .height = 2, .planes = 0};
    noPlanes.pixels = std::string(16, '\0');
    BmpInput huge{.width = 100000, .height = 100000};
    const std::string png = EncodePng(FlatPng(7, 3));
    std::string zeroWidthPng = png;
    // The width follows the 8 signature bytes, the chunk's length and its type: 8 + 4 + 4 = 16.
    zeroWidthPng.replace(16, 4, std::string(4, '\0'));
    const std::string webp = EncodeWebp(FlatWebp(9, 4, false));

    // The cuts fall at chosen places. 20 bytes of a BMP end inside the width, which occupies bytes
    // 18 to 21. 15 bytes of a GIF end two bytes into the colour table, so "incomplete" is expected
    // although the screen size is already there. 60 bytes of a HEIF file hold the 24-byte ftyp box
    // and 36 bytes of meta.
    const struct {
        const char* what;
        std::string bytes;
        PictureType type;
        Expected expected;
    } cases[] = {
        {"BMP", SmallBmp(), T::Bmp, {PictureSize{2, 2}}},
        {"BMP stored top-down", topDown.Bytes(), T::Bmp, {PictureSize{5, 3}}},
        {"BMP with OS/2's core header", os2.Bytes(), T::Bmp, {PictureSize{3, 4}}},
        {"BMP without planes", noPlanes.Bytes(), T::Bmp, {std::nullopt, damaged}},
        {"BMP of ten gigapixels", huge.Bytes(), T::Bmp, {std::nullopt, "the picture is too large"}},
        {"BMP cut in its header", SmallBmp().substr(0, 20), T::Bmp, {std::nullopt, incomplete}},
        {"JPEG", jpeg, T::Jpeg, {PictureSize{24, 10}}},
        {"JPEG, progressive",
         EncodeJpeg(JpegPicture{
             .width = 5, .height = 40, .samples = std::vector<uint8_t>(600, 9), .progressive = true}),
         T::Jpeg,
         {PictureSize{5, 40}}},
        {"JPEG, Exif: turned right (6) swaps the sides",
         JpegWithOrientation(24, 10, 6),
         T::Jpeg,
         {PictureSize{10, 24}}},
        {"JPEG, Exif: transposed (5), little-endian",
         JpegWithOrientation(24, 10, 5, false),
         T::Jpeg,
         {PictureSize{10, 24}}},
        {"JPEG, Exif: upside down (3) keeps them",
         JpegWithOrientation(24, 10, 3),
         T::Jpeg,
         {PictureSize{24, 10}}},
        {"JPEG, XMP first: the first Exif block decides", xmpFirst, T::Jpeg, {PictureSize{10, 24}}},
        {"JPEG, lossless",
         lossless,
         T::Jpeg,
         {std::nullopt, "lossless and hierarchical JPEG pictures are not supported"}},
        {"JPEG cut before its frame header",
         jpeg.substr(0, jpeg.find("\xFF\xC0")),
         T::Jpeg,
         {std::nullopt, incomplete}},
        {"JPEG without its start marker",
         jpeg.substr(0, 1) + jpeg.substr(2),
         T::Jpeg,
         {std::nullopt, "not a JPEG picture"}},
        {"GIF: the logical screen", EncodeGif(FlatGif(20, 30, 2, 3, 4, 5)), T::Gif, {PictureSize{20, 30}}},
        {"GIF with a screen of size 0: the first frame's reach",
         EncodeGif(FlatGif(0, 0, 2, 3, 4, 5)),
         T::Gif,
         {PictureSize{6, 8}}},
        {"GIF cut in its colour table",
         EncodeGif(FlatGif(20, 30, 0, 0, 1, 1)).substr(0, 15),
         T::Gif,
         {std::nullopt, incomplete}},
        {"PNG", png, T::Png, {PictureSize{7, 3}}},
        {"PNG, interlaced", EncodePng(FlatPng(3, 9, true)), T::Png, {PictureSize{3, 9}}},
        {"PNG of width 0", zeroWidthPng, T::Png, {std::nullopt, damaged}},
        {"PNG read as a JPEG", png, T::Jpeg, {std::nullopt, "not a JPEG picture"}},
        {"WebP, lossy", webp, T::Webp, {PictureSize{9, 4}}},
        {"WebP, lossless", EncodeWebp(FlatWebp(4, 9, true)), T::Webp, {PictureSize{4, 9}}},
        {"WebP animation: its canvas",
         EncodeWebpAnimation({FlatWebp(6, 2, true), FlatWebp(6, 2, true)}),
         T::Webp,
         {PictureSize{6, 2}}},
        {"WebP cut in its bitstream header", webp.substr(0, 24), T::Webp, {std::nullopt, incomplete}},
        {"HEIF: coded size", HeifBoxes{{Ispe(30, 20)}}.Bytes(), T::Heif, {PictureSize{30, 20}}},
        {"HEIF: a 'meta' box longer than the first read",
         HeifBoxes{{Ispe(30, 20), Box("free", std::string(6000, '\0'))}}.Bytes(),
         T::Heif,
         {PictureSize{30, 20}}},
        {"HEIF: a quarter turn after a crop",
         HeifBoxes{{Ispe(101, 51), Clap(81, 1, 41, 1), Irot(1)}}.Bytes(),
         T::Heif,
         {PictureSize{41, 81}}},
        {"HEIF: a crop after a half turn",
         HeifBoxes{{Ispe(101, 51), Irot(2), Clap(81, 1, 41, 1)}}.Bytes(),
         T::Heif,
         {PictureSize{81, 41}}},
        {"HEIF: a crop of a fractional size",
         HeifBoxes{{Ispe(100, 100), Clap(199, 2, 3, 1)}}.Bytes(),
         T::Heif,
         {PictureSize{100, 3}}},
        {"HEIF: a large box before 'meta' is skipped",
         HeifBoxes{.properties = {Ispe(8, 9)},
                   .before = BigEndian32(1) + "mdat" + BigEndian32(0) + BigEndian32(16 + 6) + "coded!"}
             .Bytes(),
         T::Heif,
         {PictureSize{8, 9}}},
        {"HEIF: the primary item is not listed",
         HeifBoxes{.properties = {Ispe(8, 9)}, .primary = 2}.Bytes(),
         T::Heif,
         {std::nullopt, damaged}},
        {"HEIF: the primary item has no coded size",
         HeifBoxes{{Irot(1)}}.Bytes(),
         T::Heif,
         {std::nullopt, damaged}},
        {"HEIF: an image sequence alone",
         HeifBoxes{.properties = {Ispe(8, 9)}, .brands = "msf1"}.Bytes(),
         T::Heif,
         {std::nullopt, "HEIF files of this kind are not supported"}},
        {"HEIF cut in its 'meta' box",
         HeifBoxes{{Ispe(8, 9)}}.Bytes().substr(0, 60),
         T::Heif,
         {std::nullopt, incomplete}},
        {"empty file", "", T::Png, {std::nullopt, "the file is empty"}},
    };
    for (const auto& c : cases) {
        // An encoder that returned nothing would otherwise show up as an empty file, hiding the
        // cause. The case named "empty file" is the exception.
        ASSERT_FALSE(c.bytes.empty() && std::string(c.what) != "empty file") << c.what << ": no fixture";
        EXPECT_TRUE(Tells(Read(c.bytes, c.type), c.expected)) << c.what;
    }
}

TEST_F(PictureSizeTest, HeifPicturesReadWithoutTheirCodedData) {
    if (!pictures::CanEncodeHeif()) {
        GTEST_SKIP() << "this libheif cannot encode";
    }
    for (const bool av1 : {false, true}) {
        // Stored as 32 x 16 with orientation 6, so the upright size is 16 x 32.
        pictures::HeifPicture picture{.width = 32, .height = 16, .av1 = av1, .orientation = 6};
        picture.samples.assign(32 * 16 * 3, 100);
        const std::string heif = pictures::EncodeHeif(picture);
        ASSERT_FALSE(heif.empty());
        BmpFile bmp;
        ASSERT_TRUE(Convert(heif, PictureType::Heif, bmp));
        EXPECT_TRUE(Tells(Read(heif, PictureType::Heif), {PictureSize{16, 32}})) << (av1 ? "AVIF" : "HEIC");
        // The coded picture follows the boxes that describe it: cut off, the size still reads.
        const std::size_t coded = heif.find("mdat");
        ASSERT_NE(coded, std::string::npos);
        // With mdat in front of meta the cut would remove the very boxes that hold the size, so
        // that layout is left out.
        if (coded > heif.find("meta")) {
            EXPECT_TRUE(Tells(Read(heif.substr(0, coded + 16), PictureType::Heif), {PictureSize{16, 32}}));
        }
    }
}

TEST_F(PictureSizeTest, FilesThatCannotBeReadGiveAnAnswerThatMayPass) {
    // A missing file and a folder: a readable picture may stand at either path later, so the
    // answer must not be lasting. The wording of the reason is left open.
    for (const std::string& path : {home_.file("missing.jpg"), home_.path().toStdString()}) {
        const SizeReading reading = ReadPictureSize(path, PictureType::Jpeg);
        EXPECT_FALSE(reading.size) << path;
        EXPECT_FALSE(reading.lasting) << path;
        EXPECT_FALSE(reading.reason.empty()) << path;
    }
    // By the extension, as the scan finds pictures.
    const std::string named = Source(EncodePng(FlatPng(5, 6)), "picture.PNG");
    EXPECT_TRUE(Tells(ReadPictureSize(named), {PictureSize{5, 6}}));
    // Tells demands a lasting answer here: an extension that is not a picture's is a settled
    // refusal, unlike a file that cannot be opened.
    EXPECT_TRUE(Tells(ReadPictureSize(Source("text", "notes.txt")),
                      {std::nullopt, "not a picture of a type Drivane takes"}));
}

// Every picture of the third-party suites that converts has the size its bitmap got; the rest never crash.
TEST_F(CorporaTest, SizesFromHeadersMatchTheConvertedBitmaps) {
    if (!fs::is_directory(kCorpora)) {
        GTEST_SKIP() << "the picture suites " << kCorpora.string() << " are not there";
    }
    int matched = 0;
    int refused = 0;
    int sizedButRefused = 0;
    for (const fs::path& file :
         FilesIn(kCorpora, {".bmp", ".gif", ".jpg", ".jpeg", ".png", ".webp", ".heic", ".heif", ".avif"})) {
        const PictureType type = TypeOf(file);
        const SizeReading reading = ReadPictureSize(file.string(), type);
        EXPECT_TRUE(reading.lasting) << file;
        // Exactly one of the two must be there: having a size is compared with having a reason,
        // and equal answers fail.
        EXPECT_NE(reading.size.has_value(), !reading.reason.empty()) << file;
        // Outcome converts the file to target() and returns an empty text on success; the bitmap
        // read below is the one it just wrote.
        if (!Outcome(file, type).empty()) {
            ++refused;
            // A size for a refused picture is counted and not failed: a whole header can precede
            // damaged data.
            sizedButRefused += reading.size ? 1 : 0;
            continue;
        }
        BmpFile bmp;
        ASSERT_TRUE(ReadBmp(target(), bmp)) << file;
        // The casts lose nothing, as ReadBmp has refused sizes of zero and below.
        const PictureSize converted{static_cast<uint32_t>(bmp.width), static_cast<uint32_t>(bmp.height)};
        EXPECT_EQ(reading.size, std::optional(converted))
            << file << ": " << bmp.width << "x" << bmp.height << " converted, header: "
            << (reading.size
                    ? std::to_string(reading.size->width) + "x" + std::to_string(reading.size->height)
                    : reading.reason);
        ++matched;
    }
    std::printf(
        "[ INFO     ] %d sizes matched; %d pictures refused by the converter, %d of them with a size\n",
        matched, refused, sizedButRefused);
    // Guards against a run that passes because the suites are empty or nearly everything in them
    // is refused.
    EXPECT_GT(matched, 500);
}

}  // namespace
}  // namespace drivane::test
