// Conformance of the JPEG decoder's handling of the Exif orientation over the third-party pictures stored
// turned and mirrored with the tag that undoes it.

#include <cmath>
#include <string>

#include "Corpora.h"

namespace drivane::test {
namespace {

const fs::path kOrientation = kCorpora / "exif-orientation";

class OrientationCorporaTest : public CorporaTest {
protected:
    // Our bitmap of the JPEG `file`, or a null picture when it was refused.
    QImage Converted(const fs::path& file) {
        if (!Outcome(file, PictureType::Jpeg).empty()) {
            return {};
        }
        return Load(target()).convertToFormat(QImage::Format_RGB888);
    }
};

// Pixels on different sides of mid-grey.
int BlackWhiteDifferences(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += (qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128);
        }
    }
    return differing;
}

// Root mean square difference over all channels, with 1 for full scale.
double NormalisedRmse(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i) {
            const double d = (p[i] - q[i]) / 255.0;
            sum += d * d;
        }
    }
    return std::sqrt(sum / (3.0 * a.width() * a.height()));
}

TEST_F(OrientationCorporaTest, ImagingTagsAllGiveTheUntaggedPicture) {
    REQUIRE_CORPUS("exif-orientation/imaging");
    const QImage upright = Converted(kOrientation / "imaging/orientation_0.jpg");
    ASSERT_EQ(upright.size(), QSize(50, 70));
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE(tag);
        const QImage ours = Converted(kOrientation / ("imaging/orientation_" + std::to_string(tag) + ".jpg"));
        ASSERT_EQ(ours.size(), upright.size());
        EXPECT_EQ(BlackWhiteDifferences(ours, upright), 0);
    }
}

TEST_F(OrientationCorporaTest, PortraitTagsAllLookLikeTheUntaggedOne) {
    REQUIRE_CORPUS("exif-orientation/exif-orientation-examples");
    const fs::path folder = kOrientation / "exif-orientation-examples";
    const QImage upright = Converted(folder / "Portrait_1.jpg");
    ASSERT_EQ(upright.size(), QSize(1200, 1800));
    // Each file was encoded again after being turned (0 separately), so they differ a little; a turn
    // missed or wrong gives about 0.3.
    for (int tag = 0; tag <= 8; ++tag) {
        SCOPED_TRACE(tag);
        const QImage ours = Converted(folder / ("Portrait_" + std::to_string(tag) + ".jpg"));
        ASSERT_EQ(ours.size(), upright.size());
        EXPECT_LT(NormalisedRmse(ours, upright), 0.05);
    }
}

// Little-endian Exif, and the same scan data as its untagged twin: the result is exactly its transpose.
TEST_F(OrientationCorporaTest, ParisTagFiveIsExactlyTheTranspose) {
    REQUIRE_CORPUS("exif-orientation/libavif");
    const QImage stored = Converted(kOrientation / "libavif/paris_exif_xmp_icc.jpg");
    const QImage ours = Converted(kOrientation / "libavif/paris_exif_orientation_5.jpg");
    ASSERT_EQ(stored.size(), QSize(403, 302));
    ASSERT_EQ(ours.size(), QSize(302, 403));
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            ASSERT_EQ(ours.pixel(x, y), stored.pixel(y, x)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace drivane::test
