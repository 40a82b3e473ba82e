// Conformance of the PNG and WebP decoders over the third-party picture suites.

#include <webp/decode.h>

#include <QCryptographicHash>
#include <cmath>
#include <fstream>
#include <map>

#include "Corpora.h"

namespace drivane::test {
namespace {

// A transparent picture shows over black: each channel weighted by alpha, rounded to the nearest.
uint8_t OverBlack(int channel, int alpha) {
    // Dividing by 255.0 keeps the fraction for lround to work on: 171 at alpha 128 is 85.8 and
    // gives 86, where integer division would give 85.
    return static_cast<uint8_t>(std::lround(channel * alpha / 255.0));
}

// The reference composed over black, as RGB.
QImage OverBlack(const QImage& reference) {
    // This format has straight alpha and a fixed byte order, so in[0] to in[2] are the colour and
    // in[3] the alpha whatever the reference was stored as. A reference without alpha gets 255
    // there and comes through unchanged.
    const QImage straight = reference.convertToFormat(QImage::Format_RGBA8888);
    QImage composed(straight.size(), QImage::Format_RGB888);
    for (int y = 0; y < straight.height(); ++y) {
        const uchar* in = straight.constScanLine(y);
        // Each row is fetched anew because QImage pads rows to four bytes: 3 RGB pixels are 9
        // bytes but take up 12. One pointer running through the whole image would drift.
        uchar* out = composed.scanLine(y);
        for (int x = 0; x < straight.width(); ++x, in += 4, out += 3) {
            for (int c = 0; c < 3; ++c) {
                out[c] = OverBlack(in[c], in[3]);
            }
        }
    }
    return composed;
}

// Our BMP's pixels, top-down RGB.
std::string RgbOf(const BmpFile& bmp) {
    std::string rgb;
    // The cast comes first so that the whole product is computed as size_t and not as int.
    rgb.reserve(static_cast<std::size_t>(bmp.width) * bmp.height * 3);
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            const Rgb pixel = bmp.Pixel(x, y);
            // Three bytes a pixel with no row padding is the layout of a binary PPM's body, so the
            // string can be hashed straight after a PPM header.
            rgb += {static_cast<char>(pixel.r), static_cast<char>(pixel.g), static_cast<char>(pixel.b)};
        }
    }
    return rgb;
}

// The digits come out in lower case, and the comparison with the listed sums is by exact text.
std::string Md5(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

TEST_F(CorporaTest, PngSuiteGoodFilesMatchTheirRenderingsAndBrokenOnesAreRefused) {
    REQUIRE_CORPUS("pngsuite");
    const fs::path root = kCorpora / "pngsuite";
    int compared = 0;
    int refused = 0;
    for (const fs::path& source : FilesIn(root / "png", {".png"})) {
        const std::string name = source.stem().string();
        SCOPED_TRACE(name);
        const std::string outcome = Outcome(source, PictureType::Png);
        // In this suite a leading x marks a file that is broken on purpose. Outcome() gives an
        // empty string for a conversion that worked, so some reason must come back here.
        if (name[0] == 'x') {
            EXPECT_NE(outcome, "") << "a broken file was converted";
            ++refused;
            continue;
        }
        // This stops the test on failure, since the comparisons below read target(), which holds
        // this picture only if its conversion worked.
        ASSERT_EQ(outcome, "");
        // The renderings keep the high byte of 16-bit samples, except in 16-bit grey, which they round.
        const int tolerance = name.find("0g16") != std::string::npos ? 1 : 0;
        EXPECT_LE(MaxDifference(Load(target()), OverBlack(Load(root / "bmp" / (name + ".bmp")))), tolerance);
        // MaxDifference() is negative when the sizes differ, and a negative number would pass the
        // upper limit above. Both checks are needed.
        EXPECT_GE(MaxDifference(Load(target()), OverBlack(Load(root / "bmp" / (name + ".bmp")))), 0)
            << "sizes differ";
        ++compared;
    }
    // The counts catch an incomplete corpus: with files missing, the loop would just run fewer
    // times and still pass.
    EXPECT_EQ(compared, 161);
    EXPECT_EQ(refused, 14);
}

TEST_F(CorporaTest, LibpngCrashersAreRefusedAndBadPalettesDecode) {
    REQUIRE_CORPUS("libpng-testpngs");
    const fs::path root = kCorpora / "libpng-testpngs";
    std::set<std::string> mustFail;
    for (const fs::path& file : FilesIn(root / "crashers", {".png"})) {
        // This one file among the crashers has to convert, so it is kept out of the set that must
        // fail and is checked by itself below.
        if (file.filename() != "empty_ancillary_chunks.png") {
            mustFail.insert(file.filename().string());
        }
    }
    NoCrashes(root / "crashers", mustFail);
    EXPECT_EQ(Outcome(root / "crashers/empty_ancillary_chunks.png", PictureType::Png), "");
    // An index past the palette's end: libpng shows it as black, and so do we.
    for (const fs::path& file : FilesIn(root / "badpal", {".png"})) {
        EXPECT_EQ(Outcome(file, PictureType::Png), "") << file;
    }
}

// libwebp_tests.md5: "<md5>  <name>.webp.<ext>" for dwebp's outputs.
std::map<std::string, std::string> WebpReferenceSums() {
    std::ifstream in(kCorpora / "libwebp-test/libwebp-test-data/libwebp_tests.md5");
    std::map<std::string, std::string> sums;
    std::string sum, name;
    // Extraction splits at white space, so the two spaces between sum and name do not matter. If
    // the list cannot be opened the map stays empty, and the count of matched files in the test
    // then fails.
    while (in >> sum >> name) {
        sums[name] = sum;
    }
    return sums;
}

// libwebp's own straight RGBA picture, which must be the one whose PAM file dwebp made.
std::string ReferenceRgba(const fs::path& file, const std::string& pamSum, int& width, int& height) {
    const std::string bytes = ReadBytes(file.string());
    uint8_t* rgba =
        WebPDecodeRGBA(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height);
    if (rgba == nullptr) {
        ADD_FAILURE() << "libwebp cannot decode it";
        return {};
    }
    // The pixels are copied because the buffer belongs to libwebp and is released with WebPFree on
    // the next line.
    std::string pixels(reinterpret_cast<const char*>(rgba), static_cast<std::size_t>(width) * height * 4);
    WebPFree(rgba);
    // The sum covers the file's header as well as its pixels, so this text must equal dwebp's
    // header byte for byte.
    const std::string pam = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                            "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    EXPECT_EQ(Md5(pam + pixels), pamSum) << "libwebp's picture is not dwebp's";
    return pixels;
}

TEST_F(CorporaTest, LibwebpTestFilesAllDecodeAndMatchDwebp) {
    REQUIRE_CORPUS("libwebp-test");
    const fs::path root = kCorpora / "libwebp-test/libwebp-test-data";
    const std::map<std::string, std::string> sums = WebpReferenceSums();
    int decoded = 0;
    int opaqueMatched = 0;
    int transparentMatched = 0;
    for (const fs::path& file : FilesIn(root, {".webp"})) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        ASSERT_EQ(Outcome(file, PictureType::Webp), "");
        ++decoded;
        BmpFile bmp;
        ASSERT_TRUE(ReadBmp(target(), bmp));
        // A file without a listed PPM sum is checked for converting and being readable, no more:
        // 129 files are decoded below but 96 are compared.
        if (sums.count(name + ".ppm") == 0) {
            continue;
        }
        WebPBitstreamFeatures features;
        const std::string bytes = ReadBytes(file.string());
        ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &features),
                  VP8_STATUS_OK);
        if (!features.has_alpha) {
            // dwebp's PPM is the picture as stored; ours must be the very same.
            const std::string ppm =
                "P6\n" + std::to_string(bmp.width) + " " + std::to_string(bmp.height) + "\n255\n";
            EXPECT_EQ(Md5(ppm + RgbOf(bmp)), sums.at(name + ".ppm"));
            ++opaqueMatched;
            continue;
        }
        // dwebp's PPM drops the alpha; its PAM keeps it, and ours is that picture over black.
        int width = 0;
        int height = 0;
        // If the list has no PAM entry for a transparent file, at() throws and the test fails
        // instead of passing the file over.
        const std::string rgba = ReferenceRgba(file, sums.at(name + ".pam"), width, height);
        ASSERT_EQ(bmp.width, width);
        ASSERT_EQ(bmp.height, height);
        std::string expected;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            // Going through uint8_t matters where char is signed: a stored 255 would otherwise
            // become -1.
            const int alpha = static_cast<uint8_t>(rgba[i + 3]);
            for (std::size_t c = 0; c < 3; ++c) {
                expected += static_cast<char>(OverBlack(static_cast<uint8_t>(rgba[i + c]), alpha));
            }
        }
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pictures in full.
        EXPECT_TRUE(RgbOf(bmp) == expected);
        ++transparentMatched;
    }
    EXPECT_EQ(decoded, 129);
    EXPECT_EQ(opaqueMatched + transparentMatched, 96);
    // The sum above could reach 96 with opaque files alone; this makes sure that the alpha branch
    // ran too.
    EXPECT_GT(transparentMatched, 0);

    // Every mix of lossless transforms gives the same picture.
    for (const fs::path& file : FilesIn(root, {".webp"})) {
        const std::string name = file.filename().string();
        // rfind with position 0 can match only at the start, so this is a prefix test. The first
        // family is compared with grid.png, the second with peak.png.
        const bool grid = name.rfind("lossless_vec_1_", 0) == 0;
        if (!grid && name.rfind("lossless_vec_2_", 0) != 0) {
            continue;
        }
        ASSERT_EQ(Outcome(file, PictureType::Webp), "") << name;
        // Exactly 0 also rules out a size mismatch, which would be negative.
        EXPECT_EQ(MaxDifference(Load(target()), OverBlack(Load(root / (grid ? "grid.png" : "peak.png")))), 0)
            << name;
    }
}

TEST_F(CorporaTest, WebpAnimationsShowTheirFirstFrameAndRegressionFilesMatch) {
    REQUIRE_CORPUS("libwebp-test");
    const fs::path root = kCorpora / "libwebp-test/image-webp";
    for (const char* name : {"random_lossy", "random_lossless"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Outcome(root / "images/animated" / (std::string(name) + ".webp"), PictureType::Webp), "");
        // The references are numbered by frame from 1, so "-1.png" is the first frame.
        EXPECT_EQ(MaxDifference(Load(target()), OverBlack(Load(root / "reference/animated" /
                                                               (std::string(name) + "-1.png")))),
                  0);
    }
    int compared = 0;
    for (const fs::path& file : FilesIn(root / "images/regression", {".webp"})) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_EQ(Outcome(file, PictureType::Webp), "");
        // Source and reference are paired by file name without extension.
        const fs::path reference = root / "reference/regression" / (file.stem().string() + ".png");
        EXPECT_EQ(MaxDifference(Load(target()), OverBlack(Load(reference))), 0);
        ++compared;
    }
    EXPECT_EQ(compared, 6);
}

}  // namespace
}  // namespace drivane::test
