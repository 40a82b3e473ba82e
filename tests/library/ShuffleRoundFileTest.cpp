/*
 * Checks the stored form of a shuffle round, first in memory and then on disk. EncodeRound and
 * DecodeRound have to return the same round, and DecodeRound has to refuse bytes that are cut,
 * extended, altered or out of order. SaveRound and LoadRound are then run in a throwaway home,
 * where a file that cannot be used gives an empty round instead of an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "library/ShuffleRoundFile.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::TempHome;
using test::WriteBytes;

StoredRound RandomRound(std::size_t count, uint64_t folderList) {
    // Seeded with the count, so a given count yields the same round on every run.
    std::mt19937_64 generator(count);
    StoredRound round{folderList, {}};
    for (std::size_t i = 0; i < count; ++i) {
        round.shown.push_back(generator());
    }
    // DecodeRound accepts only strictly ascending values, so the random ones are sorted and
    // stripped of repeats first.
    std::sort(round.shown.begin(), round.shown.end());
    round.shown.erase(std::unique(round.shown.begin(), round.shown.end()), round.shown.end());
    return round;
}

TEST(ShuffleRoundFileTest, ReadsBackWhatItWroteInEightBytesAPicture) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
        const StoredRound round = RandomRound(count, 0x0123456789abcdefULL);
        const std::string bytes = EncodeRound(round);
        // An empty round takes 32 bytes, and 100000 pictures take 800032.
        EXPECT_EQ(bytes.size(), 32 + 8 * count);
        const std::optional<StoredRound> back = DecodeRound(bytes);
        ASSERT_TRUE(back.has_value()) << count;
        EXPECT_EQ(back->folderList, round.folderList);
        EXPECT_EQ(back->shown, round.shown);
    }
}

TEST(ShuffleRoundFileTest, AnythingButACompleteFileIsRefused) {
    const std::string good = EncodeRound(RandomRound(3, 42));
    ASSERT_TRUE(DecodeRound(good).has_value());
    // Three pictures make 56 bytes, so this tries every shorter length from 0 to 55.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(DecodeRound(good.substr(0, length)).has_value()) << "cut to " << length;
    }
    EXPECT_FALSE(DecodeRound(good + '\0').has_value());
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string damaged = good;
        // Flipping one bit guarantees that the byte really changes, whatever it held.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_FALSE(DecodeRound(damaged).has_value()) << "byte " << at << " changed";
    }
    // Well formed, checksum and all, but not sorted: the pick's binary search would go wrong on it.
    EXPECT_FALSE(DecodeRound(EncodeRound({42, {3, 2, 1}})).has_value());
    // Equal neighbours are refused as well, not just descending ones.
    EXPECT_FALSE(DecodeRound(EncodeRound({42, {5, 5}})).has_value());
    // A count that claims more than the file holds, however large.
    std::string huge = good;
    huge[12] = huge[13] = huge[14] = huge[15] = '\xff';
    EXPECT_FALSE(DecodeRound(huge).has_value());
}

TEST(ShuffleRoundFileTest, LoadingNeverTrustsTheFile) {
    const TempHome home;
    const std::string path = home.file("config/shown-pictures");
    const StoredRound round = RandomRound(5, 42);
    EXPECT_TRUE(LoadRound(path, 42).empty()) << "no file yet";
    ASSERT_TRUE(SaveRound(path, round));
    EXPECT_EQ(ReadBytes(path), EncodeRound(round));
    EXPECT_EQ(LoadRound(path, 42), round.shown);
    EXPECT_TRUE(LoadRound(path, 43).empty()) << "made for another folder list";

    // The whole file is 32 + 5 * 8 = 72 bytes; 40 of them leave room for just one of the five
    // pictures.
    WriteBytes(path, EncodeRound(round).substr(0, 40));
    EXPECT_TRUE(LoadRound(path, 42).empty()) << "cut short";
    WriteBytes(path, "DRVROUND garbage");
    EXPECT_TRUE(LoadRound(path, 42).empty());
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_TRUE(LoadRound(path, 42).empty()) << "a folder in its place";
    // Saving cannot replace the folder, and reports that by returning false.
    EXPECT_FALSE(SaveRound(path, round));
}

}  // namespace
}  // namespace drivane
