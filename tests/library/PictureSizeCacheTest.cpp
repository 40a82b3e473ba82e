#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "library/CandidateShapes.h"
#include "library/PictureSizeCache.h"
#include "platform/Paths.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Files whose text stands in for a picture's header: "640x480" a size, "?" a damaged header, "!" a file
// that cannot be read just now.
class PictureSizeCacheTest : public ::testing::Test {
protected:
    PictureSizeCache NewCache() { return PictureSizeCache(TextReader()); }

    PictureSizeCache::Reader TextReader() {
        return [this](const std::string& path) {
            ++reads_[path];
            const std::string text = ReadBytes(path);
            if (text == "!") {
                return SizeReading{std::nullopt, false, "the file cannot be read"};
            }
            const std::size_t x = text.find('x');
            if (x == std::string::npos) {
                return SizeReading{std::nullopt, true, "the file is damaged"};
            }
            return SizeReading{PictureSize{static_cast<uint32_t>(std::stoul(text.substr(0, x))),
                                           static_cast<uint32_t>(std::stoul(text.substr(x + 1)))},
                               true,
                               {}};
        };
    }

    std::string Picture(const std::string& name, const std::string& text) {
        const std::string path = home_.file("pictures/" + name);
        WriteBytes(path, text);
        return path;
    }

    // Three entries (a size, a size in a path sharing most of the first one's, an unknown shape) and a
    // picture that could not be read, looked up and saved.
    void SaveThreeEntries() {
        PictureSizeCache cache = NewCache();
        for (const auto& [path, expected] : expected_) {
            EXPECT_EQ(cache.SizeOf(path), expected) << path;
        }
        ASSERT_TRUE(cache.Save(cacheFile_));
        EXPECT_EQ(cache.size(), 3u);
    }

    test::TempHome home_;
    const std::string cacheFile_ = paths::PictureSizeCachePath();
    const std::string wide_ = Picture("wide.jpg", "640x480");
    const std::string tall_ = Picture("wide, or tall.jpg", "30x40");
    const std::string broken_ = Picture("sub/broken.png", "?");
    const std::string locked_ = Picture("locked.gif", "!");
    const std::map<std::string, std::optional<PictureSize>> expected_ = {{wide_, PictureSize{640, 480}},
                                                                         {tall_, PictureSize{30, 40}},
                                                                         {broken_, std::nullopt},
                                                                         {locked_, std::nullopt}};
    std::map<std::string, int> reads_;
};

TEST_F(PictureSizeCacheTest, SavedSizesAnswerWithoutReadingAgain) {
    SaveThreeEntries();
    // The user's cache folder (XDG_CACHE_HOME, LOCALAPPDATA), which the throwaway home holds.
    EXPECT_TRUE(cacheFile_.starts_with(home_.file(""))) << cacheFile_;
    EXPECT_TRUE(cacheFile_.ends_with("picture-sizes")) << cacheFile_;
    reads_.clear();

    PictureSizeCache cache = NewCache();
    ASSERT_TRUE(cache.Load(cacheFile_));
    EXPECT_EQ(cache.size(), 3u);
    for (const auto& [path, expected] : expected_) {
        EXPECT_EQ(cache.SizeOf(path), expected) << path;
    }
    // Only the picture that could not be read is read again: that answer was not kept.
    EXPECT_EQ(reads_, (std::map<std::string, int>{{locked_, 1}}));
    EXPECT_FALSE(cache.changed());
}

TEST_F(PictureSizeCacheTest, ChangedFilesAreReadAgain) {
    SaveThreeEntries();
    reads_.clear();
    WriteBytes(wide_, "1920x1080");  // another size of file
    WriteBytes(tall_, "40x30");      // the same size, a later modification time
    std::filesystem::last_write_time(tall_,
                                     std::filesystem::last_write_time(tall_) + std::chrono::seconds(10));
    std::filesystem::remove(broken_);

    PictureSizeCache cache = NewCache();
    ASSERT_TRUE(cache.Load(cacheFile_));
    EXPECT_EQ(cache.SizeOf(wide_), (PictureSize{1920, 1080}));
    EXPECT_EQ(cache.SizeOf(tall_), (PictureSize{40, 30}));
    EXPECT_EQ(cache.SizeOf(broken_), std::nullopt);
    EXPECT_EQ(reads_, (std::map<std::string, int>{{wide_, 1}, {tall_, 1}}));
    EXPECT_EQ(cache.size(), 2u);  // the vanished picture's entry is gone

    // The new answers are what the file keeps; pictures no scan finds any more are dropped.
    cache.KeepOnly({tall_, locked_});
    ASSERT_TRUE(cache.Save(cacheFile_));
    PictureSizeCache reloaded = NewCache();
    ASSERT_TRUE(reloaded.Load(cacheFile_));
    EXPECT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(reloaded.SizeOf(tall_), (PictureSize{40, 30}));
    EXPECT_EQ(reads_[tall_], 1);
}

TEST_F(PictureSizeCacheTest, DamagedFilesAreIgnoredAndWrittenAnew) {
    SaveThreeEntries();
    const std::string good = ReadBytes(cacheFile_);
    std::vector<std::pair<std::string, std::string>> damaged = {{"empty", ""},
                                                                {"text", "640x480 wide.jpg\n"}};
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        damaged.emplace_back("cut to " + std::to_string(cut) + " bytes", good.substr(0, cut));
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        damaged.emplace_back("byte " + std::to_string(at) + " changed", flipped);
    }
    for (const auto& [what, bytes] : damaged) {
        WriteBytes(cacheFile_, bytes);
        PictureSizeCache cache = NewCache();
        EXPECT_FALSE(cache.Load(cacheFile_)) << what;
        EXPECT_EQ(cache.size(), 0u) << what;
    }

    // A missing file is no cache either; the sizes are read again and saved in a good file.
    std::filesystem::remove(cacheFile_);
    reads_.clear();
    PictureSizeCache cache = NewCache();
    EXPECT_FALSE(cache.Load(cacheFile_));
    EXPECT_EQ(cache.SizeOf(wide_), (PictureSize{640, 480}));
    EXPECT_EQ(reads_[wide_], 1);
    ASSERT_TRUE(cache.Save(cacheFile_));
    EXPECT_TRUE(NewCache().Load(cacheFile_));
}

// A change that draws a few pictures reads their headers; one that asks every shape goes through the cache
// and saves it, so that the next such change reads only what it asked first.
TEST_F(PictureSizeCacheTest, CandidateShapesUseTheCacheOnlyForManyPictures) {
    std::vector<std::string> candidates;
    for (int i = 0; i < 200; ++i) {
        candidates.push_back(Picture("many/" + std::to_string(i) + ".jpg", i % 2 == 0 ? "40x30" : "30x40"));
    }
    const auto askAll = [&](std::size_t count) {
        CandidateShapes shapes(TextReader(), cacheFile_);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(shapes.Of(candidates[i]), i % 2 == 0 ? Shape::Landscape : Shape::Portrait) << i;
        }
        EXPECT_TRUE(shapes.Finish(candidates));
    };
    const auto headersRead = [&] {
        int total = 0;
        for (const auto& [path, count] : reads_) {
            total += count;
        }
        reads_.clear();
        return total;
    };

    askAll(10);
    EXPECT_EQ(headersRead(), 10);
    EXPECT_FALSE(std::filesystem::exists(cacheFile_));

    askAll(candidates.size());
    EXPECT_EQ(headersRead(), 200);
    askAll(candidates.size());
    EXPECT_EQ(headersRead(), CandidateShapes::kDirectReads);
}

}  // namespace
}  // namespace drivane
