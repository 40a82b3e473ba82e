#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ConvertFixture.h"
#include "PictureFiles.h"
#include "platform/FileIo.h"
#include "wallpaper/convert/BmpRowReader.h"
#include "wallpaper/convert/RowSink.h"

namespace drivane::test {
namespace {

// What the converter hands to a row sink, in order.
class RecordingSink final : public convert::RowSink {
public:
    void Begin(uint32_t width, uint32_t height) override {
        ++begun;
        this->width = width;
        this->height = height;
    }
    void Row(uint32_t y, const uint32_t* pixels) override {
        order.push_back(y);
        rows[y].assign(pixels, pixels + width);
    }

    int begun = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> order;
    std::map<uint32_t, std::vector<uint32_t>> rows;
};

class RowSinkTest : public ConvertTest {
protected:
    // Converts `bytes` with the sink, and checks that every row it got is the bitmap's row, once.
    void ConvertWithSink(const std::string& bytes, PictureType type, RecordingSink& sink) {
        const std::string source = Source(bytes);
        const int fd = fileio::CreateForWriting(target());
        ASSERT_GE(fd, 0);
        ConvertPictureInto(source, type, fd, target(), &sink);
        close(fd);

        convert::BmpRowReader bitmap;
        ASSERT_TRUE(bitmap.Open(target()));
        EXPECT_EQ(sink.begun, 1);
        EXPECT_EQ(sink.width, bitmap.width());
        EXPECT_EQ(sink.height, bitmap.height());
        EXPECT_EQ(sink.order.size(), sink.rows.size()) << "a row came twice";
        std::vector<uint32_t> row(bitmap.width());
        for (const auto& [y, pixels] : sink.rows) {
            ASSERT_TRUE(bitmap.ReadRow(y, row.data()));
            EXPECT_EQ(pixels, row) << "row " << y;
        }
    }
};

TEST_F(RowSinkTest, GetsEachRowOfTheBitmapInTheOrderThePictureStoresIt) {
    JpegPicture jpeg{16, 12};
    for (int i = 0; i < 16 * 12 * 3; ++i) {
        jpeg.samples.push_back(static_cast<uint8_t>(i * 37 % 256));
    }
    jpeg.quality = 90;

    GifPicture gif{6, 10, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {}};
    GifFrame frame{1, 2, 4, 6, true};
    for (int i = 0; i < 24; ++i) {
        frame.indexes.push_back(static_cast<uint8_t>(i % 3));
    }
    gif.frames.push_back(frame);

    BmpInput indexed;  // bottom-up, 8 bits a pixel
    indexed.width = 5;
    indexed.height = 3;
    indexed.bitCount = 8;
    indexed.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    indexed.pixels = std::string("\0\1\2\1\0\0\0\0\2\2\2\2\2\0\0\0\1\0\1\0\1\0\0\0", 24);

    PngPicture png{.width = 3, .height = 9, .colourType = 6, .interlaced = true};
    WebpPicture webp{.width = 3, .height = 9};
    for (int i = 0; i < 3 * 9 * 4; ++i) {
        png.samples.push_back(static_cast<uint16_t>(i * 53 % 256));
        webp.rgba.push_back(static_cast<uint8_t>(i * 53 % 256));
    }

    struct Case {
        const char* name;
        std::string bytes;
        PictureType type;
        std::vector<uint32_t> order;
    };
    const Case cases[] = {
        {"JPEG: top-down", EncodeJpeg(jpeg), PictureType::Jpeg, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        // White above the frame, the frame's rows as interlaced (0, 4, 2, then the odd ones), white below.
        {"interlaced GIF", EncodeGif(gif), PictureType::Gif, {0, 1, 2, 6, 4, 3, 5, 7, 8, 9}},
        {"BMP: bottom-up", indexed.Bytes(), PictureType::Bmp, {2, 1, 0}},
        // Rows of an interlaced PNG go out once its last pass is in.
        {"interlaced PNG", EncodePng(png), PictureType::Png, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"WebP with alpha", EncodeWebp(webp), PictureType::Webp, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"JPEG turned a half: bottom-up",
         WithApp1(EncodeJpeg(jpeg), {OrientationExif(3)}),
         PictureType::Jpeg,
         {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        // Stored rows are columns; the rows are read back once the bitmap is complete.
        {"JPEG turned a quarter: top-down, when complete",
         WithApp1(EncodeJpeg(jpeg), {OrientationExif(6)}),
         PictureType::Jpeg,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingSink sink;
        ConvertWithSink(test.bytes, test.type, sink);
        EXPECT_EQ(sink.order, test.order);
    }
}

TEST_F(RowSinkTest, RowsARunLengthBitmapSkipsDoNotCome) {
    BmpInput rle;
    rle.width = 4;
    rle.height = 3;
    rle.bitCount = 8;
    rle.compression = 1;  // BI_RLE8
    rle.palette = {{0, 0, 0}, {200, 100, 50}};
    // The bottom row, a delta two rows up (over the middle row), and the end of the bitmap in the top row.
    rle.pixels = std::string("\x04\x01\x00\x02\x00\x02\x00\x01", 8);
    RecordingSink sink;
    ConvertWithSink(rle.Bytes(), PictureType::Bmp, sink);
    EXPECT_EQ(sink.order, (std::vector<uint32_t>{2, 0}));
}

}  // namespace
}  // namespace drivane::test
