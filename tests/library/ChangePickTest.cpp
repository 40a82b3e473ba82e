/*
 * Tests how the next wallpaper is picked when pictures are to be shown once each per round, with
 * the round stored in a file between picks. The fixtures feed a pick's result back in as the
 * current picture, so a sequence of calls behaves like separate runs joined only by that file. The
 * file's size and decoded contents then tell whether a round was continued, restarted or left
 * alone. Seeded or scripted random numbers make the picks repeatable.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <random>

#include "library/ChangePick.h"
#include "library/RandomPick.h"
#include "library/ShuffleRoundFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "support/TempHome.h"

namespace drivane {
namespace {

using test::ReadBytes;
using test::TempHome;
using test::WriteBytes;

// Holds 50 made-up paths that need not exist on disk, since the picks here work from the list of
// names. TempHome is a member, so a test starts with no round file of its own.
class ChangePickTest : public ::testing::Test {
protected:
    ChangePickTest() {
        for (int i = 0; i < 50; ++i) {
            pictures.push_back("/pics/" + std::to_string(i) + ".png");
        }
    }
    // One change in its own run: nothing of the round is kept in memory between two calls.
    std::string Change(bool eachOnce, const std::vector<ListedFolder>& listed) {
        const int index = PickForChange(pictures, current, listed, eachOnce, [this](int n) {
            // The distribution includes both ends, so n - 1 keeps the result a valid index for n
            // candidates.
            return std::uniform_int_distribution<int>(0, n - 1)(generator);
        });
        EXPECT_GE(index, 0);
        current = pictures[static_cast<std::size_t>(index)];
        return current;
    }
    bool StateFileExists() const { return std::filesystem::exists(paths::ShownPicturesFilePath()); }

    TempHome home;
    std::vector<std::string> pictures;
    std::vector<ListedFolder> folders{{"/pics", true}};
    std::string current = "NOFILE";
    std::mt19937 generator{3};
};

TEST_F(ChangePickTest, EachRunCarriesTheRoundOnFromTheFile) {
    std::map<std::string, int> times;
    for (int i = 0; i < 25; ++i) {
        ++times[Change(true, folders)];
    }
    ASSERT_TRUE(StateFileExists());
    // The file has 32 fixed bytes and 8 more per picture shown, so 25 changes give 232 bytes.
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()).size(), 32u + 8 * 25);
    for (int i = 0; i < 25; ++i) {
        ++times[Change(true, folders)];
    }
    // 50 changes giving 50 different names leave no room for a repeat, including across the
    // halfway point.
    EXPECT_EQ(times.size(), 50u) << "50 changes over two runs showed each of the 50 pictures once";
}

// Three changes of state are told apart by the round's size: it grows by one when the round goes
// on and falls to 1 when a new one starts.
TEST_F(ChangePickTest, ADamagedFileOrAnotherFolderListStartsANewRound) {
    const auto roundSize = [&] {
        return DecodeRound(ReadBytes(paths::ShownPicturesFilePath()))->shown.size();
    };
    for (int i = 0; i < 10; ++i) {
        Change(true, folders);
    }
    ASSERT_EQ(roundSize(), 10u);
    // Same path, but the flag differs from the one in folders. A continued round would have
    // reached 11.
    Change(true, {{"/pics", false}});
    EXPECT_EQ(roundSize(), 1u) << "without the subfolders it is another collection";
    Change(true, {{"/pics", false}});
    ASSERT_EQ(roundSize(), 2u);

    std::string bytes = ReadBytes(paths::ShownPicturesFilePath());
    // Flips one bit inside the 32 fixed bytes and leaves the length as it was, so the damage
    // cannot be noticed by size. Had the file still been accepted, the next change would have made
    // the round 3.
    bytes[20] = static_cast<char>(bytes[20] ^ 1);
    WriteBytes(paths::ShownPicturesFilePath(), bytes);
    Change(true, {{"/pics", false}});
    EXPECT_EQ(roundSize(), 1u);
}

TEST_F(ChangePickTest, OffItIsTheUniformPickAndWritesNothing) {
    // The second pass makes picture 7 the current one, which is also the index the scripted draws
    // offer first.
    for (const std::string& now : {std::string("NOFILE"), pictures[7]}) {
        // Two equal queues feed the two functions. Comparing what is left afterwards proves that
        // both drew equally often, not just that they ended on the same index.
        std::deque<int> draws = {7, 7, 30};
        std::deque<int> same = draws;
        const int withOptionOff = PickForChange(pictures, now, folders, false, [&](int) {
            const int d = draws.front();
            draws.pop_front();
            return d;
        });
        const int uniform = PickCandidate(pictures, now, [&](int) {
            const int d = same.front();
            same.pop_front();
            return d;
        });
        EXPECT_EQ(withOptionOff, uniform);
        EXPECT_EQ(draws, same);
    }
    EXPECT_FALSE(StateFileExists());
}

// An empty candidate list returns -1 and must leave the file unchanged byte for byte, so a round
// survives a moment when no pictures are found.
TEST_F(ChangePickTest, NoPictureLeavesTheRoundAlone) {
    Change(true, folders);
    const std::string before = ReadBytes(paths::ShownPicturesFilePath());
    EXPECT_EQ(PickForChange({}, current, folders, true, [](int) { return 0; }), -1);
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()), before);
}

TEST_F(ChangePickTest, ARoundThatCannotBeSavedStopsTheChange) {
    // A folder in the file's place makes the write fail whatever the user's permissions, which a
    // read-only file would not do for root.
    std::filesystem::create_directories(paths::ShownPicturesFilePath());
    try {
        Change(true, folders);
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + paths::ShownPicturesFilePath());
    }
}

TEST(FolderListHashTest, TheSameFoldersInAnyOrderAreOneCollection) {
    const std::vector<ListedFolder> list = {{"/a", true}, {"/b", false}};
    const uint64_t hash = FolderListHash(list);
    EXPECT_EQ(FolderListHash({{"/b", false}, {"/a", true}}), hash);
    // Near misses of the list: a folder dropped, either flag turned, another path, a folder listed
    // twice, and a path longer by one character. The repeated folder must change the hash, so
    // duplicates may not be merged before hashing.
    const std::vector<std::vector<ListedFolder>> others = {
        {{"/a", true}},
        {{"/a", false}, {"/b", false}},
        {{"/a", true}, {"/b", true}},
        {{"/a", true}, {"/c", false}},
        {{"/a", true}, {"/b", false}, {"/b", false}},
        {{"/a", true}, {"/b0", false}},
    };
    for (const auto& other : others) {
        EXPECT_NE(FolderListHash(other), hash) << other.size() << " folders, first " << other[0].path;
    }
}

}  // namespace
}  // namespace drivane

namespace drivane {
namespace {

// Reuses the pictures, generator and round file of the base fixture, but tracks a current picture
// per monitor in place of the single one.
class MonitorsChangePickTest : public ChangePickTest {
protected:
    // One change for two monitors, each now showing what the change before gave it.
    std::vector<std::string> ChangeBoth(bool eachOnce, std::vector<std::string>& shown) {
        std::vector<MonitorToFill> monitors = {{"A", 1920, 1080, shown[0]}, {"B", 1920, 1080, shown[1]}};
        // Both monitors have the same size and all pictures are reported as landscape, so shape
        // gives no reason to prefer one picture over another.
        const std::vector<int> picks = PickForMonitorsChange(
            pictures, monitors, folders, eachOnce, [](const std::string&) { return Shape::Landscape; },
            [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator); });
        EXPECT_EQ(picks.size(), 2u);
        for (std::size_t i = 0; i < picks.size(); ++i) {
            EXPECT_GE(picks[i], 0);
            // Writes back through the reference, so the next call sees these pictures as the
            // current ones.
            shown[i] = pictures[static_cast<std::size_t>(picks[i])];
        }
        return shown;
    }
    std::vector<std::string> shown{"NOFILE", "NOFILE"};
};

// 50 pictures on two monitors: 25 changes show each once; the 26th starts a new round with its two.
TEST_F(MonitorsChangePickTest, EveryPictureOfAChangeCountsInTheRound) {
    std::map<std::string, int> times;
    for (int i = 0; i < 25; ++i) {
        const std::vector<std::string> pair = ChangeBoth(true, shown);
        EXPECT_NE(pair[0], pair[1]);
        ++times[pair[0]];
        ++times[pair[1]];
    }
    EXPECT_EQ(times.size(), 50u);
    // Both pictures of a change are recorded: 25 changes of two make 50 entries, or 432 bytes.
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()).size(), 32u + 8 * 50);
    ChangeBoth(true, shown);
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()).size(), 32u + 8 * 2) << "a new round";
}

// One picture left unshown is not enough for two monitors: the round ends rather than show one again.
TEST_F(MonitorsChangePickTest, TooFewPicturesLeftStartANewRound) {
    // Two changes use four of the five pictures. The third needs two and finds one unshown, so the
    // file goes from 64 bytes to 48 instead of growing.
    pictures.resize(5);
    for (int i = 0; i < 2; ++i) {
        ChangeBoth(true, shown);
    }
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()).size(), 32u + 8 * 4);
    ChangeBoth(true, shown);
    EXPECT_EQ(ReadBytes(paths::ShownPicturesFilePath()).size(), 32u + 8 * 2);
}

TEST_F(MonitorsChangePickTest, WithoutTheRoundNothingIsWrittenAndNoCandidatesPickNothing) {
    ChangeBoth(false, shown);
    EXPECT_FALSE(StateFileExists());
    // The option is on this time, yet with no candidates each monitor gets -1 and no round file is
    // created.
    pictures.clear();
    const std::vector<int> picks = PickForMonitorsChange(
        pictures, {{"A", 10, 10, ""}, {"B", 10, 10, ""}}, folders, true,
        [](const std::string&) { return Shape::Unknown; }, [](int) { return 0; });
    EXPECT_EQ(picks, (std::vector<int>{-1, -1}));
    EXPECT_FALSE(StateFileExists());
}

}  // namespace
}  // namespace drivane
