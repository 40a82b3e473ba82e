// Conformance of the HEIF decoder (HEIC and AVIF) over the heif/ picture suite.

#include <QTransform>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "Corpora.h"

// A namespace of its own: the unity build compiles the test files together.
namespace drivane::test::heif_corpora {
namespace {

// heif/INDEX.tsv: file -> what libheif made of it ("decoded 722x1024, 8-bit", or "... ERROR: ...").
std::map<std::string, std::string> HeifIndex() {
    std::ifstream in(kCorpora / "heif/INDEX.tsv");
    std::map<std::string, std::string> index;
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> columns;
        std::string field;
        while (std::getline(fields, field, '\t')) {
            columns.push_back(field);
        }
        if (columns.size() >= 7) {
            index[columns[0]] = columns[6];
        }
    }
    return index;
}

// A picture as it shows on a black desktop: transparency composed over black.
QImage OverBlack(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage composed(argb.size(), QImage::Format_RGB888);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = composed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            out[x * 3] = static_cast<uchar>((qRed(in[x]) * alpha + 127) / 255);
            out[x * 3 + 1] = static_cast<uchar>((qGreen(in[x]) * alpha + 127) / 255);
            out[x * 3 + 2] = static_cast<uchar>((qBlue(in[x]) * alpha + 127) / 255);
        }
    }
    return composed;
}

// Root mean square difference of all samples, as a fraction of full scale; 1 when the sizes differ.
double Rmse(const QImage& ours, const QImage& reference) {
    if (ours.isNull() || reference.isNull() || ours.size() != reference.size()) {
        return 1;
    }
    const QImage a = OverBlack(ours);
    const QImage b = OverBlack(reference);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = (p[x] - q[x]) / 255.0;
            sum += d * d;
        }
    }
    return std::sqrt(sum / (a.width() * a.height() * 3.0));
}

TEST_F(CorporaTest, HeifFilesConvertToTheirSizeOrAreRefusedAsTheDecoderDoes) {
    REQUIRE_CORPUS("heif");
    const std::regex decoded("^decoded (\\d+)x(\\d+)");
    // What the user reads for a few kinds of refusal.
    const std::map<std::string, std::string> reasons = {
        {"pillow_heif/heif_truncated/truncated.heic", "the file is incomplete"},
        {"pillow_heif/heif_corrupted/corrupted.heic", "the file is damaged"},
        {"libheif/fuzzing/data/corpus/github_15.heic", "not a HEIF picture"},
        {"libheif/tests/data/lightning_mini.heif",
         "HEIF files in the compact layout (brand mif3) are not supported"},
        {"libheif-rs/star-8bpc.avifs", "HEIF files of this kind are not supported"},
    };
    int converted = 0;
    int refused = 0;
    for (const auto& [file, observed] : HeifIndex()) {
        SCOPED_TRACE(file);
        const std::string outcome = Outcome(kCorpora / "heif" / file, PictureType::Heif);
        if (reasons.count(file) > 0) {
            EXPECT_EQ(outcome,
                      "Cannot read picture " + (kCorpora / "heif" / file).string() + ": " + reasons.at(file));
        }
        std::smatch size;
        if (std::regex_search(observed, size, decoded)) {
            ASSERT_EQ(outcome, "");
            const QImage ours = Load(target());
            EXPECT_EQ(ours.width(), std::stoi(size[1]));
            EXPECT_EQ(ours.height(), std::stoi(size[2]));
            ++converted;
        } else {
            ASSERT_NE(observed.find("ERROR"), std::string::npos) << observed;
            EXPECT_NE(outcome, "") << "converted, but the file is broken or of a kind not read";
            ++refused;
        }
    }
    std::printf("[ INFO     ] heif: %d converted, %d refused\n", converted, refused);
    EXPECT_EQ(converted + refused, 95);
}

// Each transformed kimono file holds a turned, mirrored or cropped coded picture and the transform that
// undoes it, so shown right it is the plain picture again. They were encoded lossily one by one, so pixels
// differ a little everywhere: right transforms come within 0.02 (RMSE, as a fraction of full scale), a wrong
// one (a mirror image, a quarter turn) at 0.2 or more; 0.05 tells them apart with room on both sides.
TEST_F(CorporaTest, HeifTurnsMirrorsAndCropsShowThePictureAsMeant) {
    REQUIRE_CORPUS("heif");
    const fs::path folder = kCorpora / "heif/link-u";
    ASSERT_EQ(Outcome(folder / "kimono.avif", PictureType::Heif), "");
    const QImage plain = Load(target());
    ASSERT_EQ(plain.size(), QSize(722, 1024));
    const QImage crop = Load(folder / "kimono.crop.png");
    ASSERT_EQ(crop.size(), QSize(385, 330));
    EXPECT_GT(Rmse(plain, plain.mirrored(true, false)), 0.05) << "the threshold would not see a mirror";

    for (const char* name : {"kimono.rotate90.avif", "kimono.rotate270.avif", "kimono.mirror-horizontal.avif",
                             "kimono.mirror-vertical.avif", "kimono.mirror-vertical.rotate270.avif"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Outcome(folder / name, PictureType::Heif), "");
        EXPECT_LT(Rmse(Load(target()), plain), 0.05);
    }
    for (const char* name : {"kimono.crop.avif", "kimono.mirror-vertical.rotate270.crop.avif"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Outcome(folder / name, PictureType::Heif), "");
        EXPECT_LT(Rmse(Load(target()), crop), 0.05);
    }

    // A phone photo stored sideways with irot, whose Exif orientation says the same again: turned once.
    ASSERT_EQ(Outcome(kCorpora / "heif/pillow_heif/heif_other/arrow.heic", PictureType::Heif), "");
    EXPECT_EQ(Load(target()).size(), QSize(3024, 4032));
}

// Pictures with transparency and more than 8 bits, against the pictures they were made from, both on black.
// libheif made abc_color_irot_alpha_irot exactly (lossless, with its alpha turned too); the others are lossy
// and come within 0.015 (RMSE) of their sources, so 0.03 leaves room for our compositing and rounding.
TEST_F(CorporaTest, HeifTransparencyAndDeepColourMatchTheirSources) {
    REQUIRE_CORPUS("heif");
    const fs::path pillow = kCorpora / "heif/pillow_heif";
    struct Case {
        fs::path file;
        QImage reference;
        double tolerance;
    };
    const QImage abc = Load(kCorpora / "heif/libavif/abc.png").transformed(QTransform().rotate(-90));
    const std::vector<Case> cases = {
        {kCorpora / "heif/libavif/abc_color_irot_alpha_irot.avif", abc, 0.002},
        {pillow / "heif/LA_8__29x100.heif", Load(pillow / "non_heif/LA_8__29x100.png"), 0.03},
        {pillow / "heif/RGBA_8__29x100.heif", Load(pillow / "non_heif/RGBA_8__29x100.png"), 0.03},
        {pillow / "heif/RGBA_10__29x100.heif", Load(pillow / "non_heif/RGBA_16__29x100.png"), 0.03},
        {pillow / "heif/RGB_10__29x100.heif", Load(pillow / "non_heif/RGB_16__29x100.png"), 0.03},
        {pillow / "heif/RGB_12__29x100.heif", Load(pillow / "non_heif/RGB_16__29x100.png"), 0.03},
        {pillow / "heif/L_10__29x100.heif", Load(pillow / "non_heif/L_8__29x100.png"), 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        ASSERT_FALSE(c.reference.isNull());
        ASSERT_EQ(Outcome(c.file, PictureType::Heif), "");
        EXPECT_LT(Rmse(Load(target()), c.reference), c.tolerance);
    }
}

}  // namespace
}  // namespace drivane::test::heif_corpora
