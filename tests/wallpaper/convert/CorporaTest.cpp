// Conformance of the BMP, GIF and JPEG decoders over the third-party picture suites.

#include <fstream>
#include <map>
#include <sstream>

#include "Corpora.h"

namespace drivane::test {
namespace {

// bmpsuite's INDEX.tsv: file -> reference picture in html/ ("N/A" for none).
std::map<std::string, std::string> BmpSuiteIndex() {
    std::ifstream in(kCorpora / "bmpsuite/INDEX.tsv");
    std::map<std::string, std::string> index;
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, version, reference;
        std::getline(fields, file, '\t');
        std::getline(fields, version, '\t');
        std::getline(fields, reference, '\t');
        index[file] = reference;
    }
    return index;
}

TEST_F(CorporaTest, BmpSuiteGoodFilesMatchTheirReferences) {
    REQUIRE_CORPUS("bmpsuite");
    int checked = 0;
    for (const auto& [file, referenceName] : BmpSuiteIndex()) {
        if (file.rfind("g/", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(file);
        const fs::path source = kCorpora / "bmpsuite" / file;
        ASSERT_EQ(Outcome(source, PictureType::Bmp), "");
        std::string reference = referenceName;
        // Pixels that are not square are kept as stored, as an editor shows them ("-e"), not stretched.
        if (reference == "pal8nonsquare-v.png") {
            reference = "pal8nonsquare-e.png";
        }
        // Qt widens 5- and 6-bit channels by shifting alone (31 -> 248, not 255), so 16-bit files come
        // within 7 of the reference; that they are the very pixels of the source shows in the second check.
        const int tolerance = file.find("rgb16") != std::string::npos ? 7 : 0;
        EXPECT_LE(MaxDifference(Load(target()), Load(kCorpora / "bmpsuite/html" / reference)), tolerance);
        EXPECT_EQ(MaxDifference(Load(target()), Load(source)), 0);
        ++checked;
    }
    EXPECT_EQ(checked, 27);
}

TEST_F(CorporaTest, BmpSuiteBadFilesAreRefusedOrShowTheirPicture) {
    REQUIRE_CORPUS("bmpsuite");
    // Their headers are odd only in fields a reader does not need (density, stated file and image sizes,
    // a palette size beyond 2^8); the pictures are bmpsuite's standard 1-bit and 8-bit ones.
    const std::map<std::string, std::string> harmless = {{"b/baddens1.bmp", "pal1.png"},
                                                         {"b/baddens2.bmp", "pal1.png"},
                                                         {"b/badfilesize.bmp", "pal1.png"},
                                                         {"b/badbitssize.bmp", "pal1.png"},
                                                         {"b/badpalettesize.bmp", "pal8.png"}};
    int refused = 0;
    for (const auto& [file, reference] : BmpSuiteIndex()) {
        if (file.rfind("b/", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(file);
        if (!Outcome(kCorpora / "bmpsuite" / file, PictureType::Bmp).empty()) {
            ++refused;
            continue;
        }
        const std::string expected = harmless.count(file) > 0 ? harmless.at(file) : reference;
        ASSERT_NE(expected, "N/A") << "converted, but there is no picture to compare it with";
        EXPECT_EQ(MaxDifference(Load(target()), Load(kCorpora / "bmpsuite/html" / expected)), 0);
    }
    EXPECT_EQ(refused, 14);
}

TEST_F(CorporaTest, BmpSuiteQuestionableFilesNeverCrash) {
    REQUIRE_CORPUS("bmpsuite");
    NoCrashes(kCorpora / "bmpsuite/q");
    NoCrashes(kCorpora / "bmpsuite/x", {"ba-bm.bmp"});  // an OS/2 bitmap array, not a BMP
}

TEST_F(CorporaTest, GiflibSingleFramePicturesMatchGif2rgbExactly) {
    REQUIRE_CORPUS("giflib-pic");
    for (const char* name : {"gifgrid", "porsche", "solid2", "treescap", "treescap-interlaced"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Outcome(kCorpora / "giflib-pic/pic" / (std::string(name) + ".gif"), PictureType::Gif), "");
        BmpFile bmp;
        ASSERT_TRUE(ReadBmp(target(), bmp));
        const std::string rgb =
            ReadBytes((kCorpora / "giflib-pic/tests" / (std::string(name) + ".rgb")).string());
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(bmp.width) * bmp.height * 3);
        std::string ours;
        for (int y = 0; y < bmp.height; ++y) {
            for (int x = 0; x < bmp.width; ++x) {
                const Rgb pixel = bmp.Pixel(x, y);
                ours += {static_cast<char>(pixel.r), static_cast<char>(pixel.g), static_cast<char>(pixel.b)};
            }
        }
        EXPECT_TRUE(ours == rgb);
    }
    // Animations and a transparent picture have no exact render to compare with; they must convert.
    for (const char* name : {"fire", "welcome2", "x-trans"}) {
        EXPECT_EQ(Outcome(kCorpora / "giflib-pic/pic" / (std::string(name) + ".gif"), PictureType::Gif), "")
            << name;
    }
}

TEST_F(CorporaTest, ImageGifFilesNeverCrashOrHang) {
    REQUIRE_CORPUS("image-gif");
    NoCrashes(kCorpora / "image-gif");
}

TEST_F(CorporaTest, WuffsFilesNeverCrashAndCutOrEmptyDataIsRefused) {
    REQUIRE_CORPUS("wuffs");
    NoCrashes(kCorpora / "wuffs", {"hippopotamus.interlaced.truncated.gif", "peacock.default.truncated.jpeg",
                                   "peacock.progressive.truncated.jpeg", "pixel-data-none.gif",
                                   "pixel-data-not-enough.gif", "no-frames.gif"});
}

TEST_F(CorporaTest, LibjpegTurboPicturesMatchDjpegByteForByte) {
    REQUIRE_CORPUS("libjpeg-turbo");
    const fs::path root = kCorpora / "libjpeg-turbo";
    int compared = 0;
    for (const fs::path& reference : FilesIn(root / "djpeg-2.1.5-reference", {".bmp"})) {
        const std::string name = reference.stem().string() + ".jpg";
        const fs::path source =
            fs::exists(root / "current" / name) ? root / "current" / name : root / "historic-2012" / name;
        SCOPED_TRACE(source.string());
        ASSERT_EQ(Outcome(source, PictureType::Jpeg), "");
        BmpFile ours;
        ASSERT_TRUE(ReadBmp(target(), ours));
        // djpeg leaves biSizeImage 0 at times, so its file is compared by size and pixel data only.
        const std::string theirs = ReadBytes(reference.string());
        ASSERT_GT(theirs.size(), 54u);
        EXPECT_EQ(theirs.substr(18, 8), ours.bytes.substr(18, 8)) << "width and height";
        EXPECT_TRUE(ours.bytes.substr(ours.dataOffset) == theirs.substr(54));
        ++compared;
    }
    EXPECT_EQ(compared, 7);
    EXPECT_EQ(Outcome(root / "current/monkey12.jpg", PictureType::Jpeg),
              "Cannot read picture " + (root / "current/monkey12.jpg").string() +
                  ": JPEG pictures with 12-bit samples are not supported");
    // Its BMP inputs (24-bit, and one 8-bit) come back with the same pixels.
    for (const char* name : {"current/shira_bird8.bmp", "current/vgl_6434_0018a.bmp",
                             "current/vgl_6548_0026a.bmp", "historic-2012/testimg.bmp"}) {
        ASSERT_EQ(Outcome(root / name, PictureType::Bmp), "") << name;
        EXPECT_EQ(MaxDifference(Load(target()), Load(root / name)), 0) << name;
    }
}

TEST_F(CorporaTest, JpegDecoderReferencesMatchWithinThreeAndCrashFilesAreSafe) {
    REQUIRE_CORPUS("jpeg-decoder");
    const fs::path root = kCorpora / "jpeg-decoder";
    // jpg-size-6x6.jpg is a PNG file; partial_progressive.jpg ends inside a scan, which would leave part of
    // the picture grey.
    const std::set<std::string> refused = {"jpg-size-6x6.jpg", "partial_progressive.jpg"};
    int compared = 0;
    for (const fs::path& source : FilesIn(root / "reftest", {".jpg"})) {
        SCOPED_TRACE(source.string());
        const std::string outcome = Outcome(source, PictureType::Jpeg);
        if (refused.count(source.filename().string()) > 0) {
            EXPECT_NE(outcome, "");
            continue;
        }
        ASSERT_EQ(outcome, "");
        fs::path reference = source;
        EXPECT_LE(MaxDifference(Load(target()), Load(reference.replace_extension(".png"))), 3);
        EXPECT_GE(MaxDifference(Load(target()), Load(reference)), 0) << "sizes differ";
        ++compared;
    }
    EXPECT_EQ(compared, 35);
    NoCrashes(root / "crashtest");
    NoCrashes(root / "icc");
}

}  // namespace
}  // namespace drivane::test
