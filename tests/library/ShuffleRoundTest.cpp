/*
 * Checks that PickInRound goes through a collection without repeats before it starts again.
 * RoundRunner plays a series of changes, feeding each pick's current picture and shown list into
 * the next call; two tests use it for full rounds and for a collection that changes midway. The
 * last test makes single calls from a table, with a fixed draw, to pin down the index, the new
 * shown list and the range asked of the draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "library/ShuffleRound.h"

namespace drivane {
namespace {

std::vector<std::string> NumberedPictures(int first, int count) {
    std::vector<std::string> pictures;
    for (int i = first; i < first + count; ++i) {
        pictures.push_back("/pics/" + std::to_string(i) + ".jpg");
    }
    return pictures;
}

// Changes as the window makes them: the picked picture becomes the current one and the round is carried on.
class RoundRunner {
public:
    explicit RoundRunner(unsigned seed) : generator_(seed) {}
    // Needs at least one candidate: PickInRound answers -1 for none, and the expectation below
    // does not stop the function before that index is used.
    std::string Change(const std::vector<std::string>& candidates) {
        RoundPick pick = PickInRound(candidates, current, shown, [this](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(generator_);
        });
        EXPECT_GE(pick.index, 0);
        shown = std::move(pick.shown);
        // The list has to stay sorted from one change to the next, as it goes straight back in as
        // the next call's input.
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        current = candidates[static_cast<std::size_t>(pick.index)];
        return current;
    }
    // Matches none of the candidates, so the first change has no current picture to avoid.
    std::string current = "NOFILE";
    ShownPictures shown;

private:
    std::mt19937 generator_;
};

TEST(ShuffleRoundTest, EveryRoundShowsEachPictureOnceAndNeverStartsWithTheLastOne) {
    const std::vector<std::string> pictures = NumberedPictures(0, 50);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RoundRunner runner(seed);
        std::string lastOfRound;
        for (int round = 0; round < 3; ++round) {
            std::map<std::string, int> times;
            for (int change = 0; change < 50; ++change) {
                const std::string picked = runner.Change(pictures);
                // The first round has no predecessor; from the second on, the first pick must
                // differ from the picture that closed the round before.
                if (change == 0 && round > 0) {
                    EXPECT_NE(picked, lastOfRound) << "seed " << seed << ", round " << round;
                }
                ++times[picked];
            }
            // Fifty changes that gave fifty different pictures leave no room for a repeat.
            EXPECT_EQ(times.size(), 50u) << "seed " << seed << ", round " << round;
            lastOfRound = runner.current;
        }
    }
}

TEST(ShuffleRoundTest, PicturesAddedAndRemovedMidRound) {
    std::vector<std::string> pictures = NumberedPictures(0, 10);
    RoundRunner runner(7);
    std::set<std::string> shownBefore;
    // Four changes within the first round show four different pictures, which leaves six of the
    // ten unshown.
    for (int i = 0; i < 4; ++i) {
        shownBefore.insert(runner.Change(pictures));
    }
    // Two pictures that were shown and two that were not go away; three new ones come.
    std::vector<std::string> unshown;
    std::copy_if(pictures.begin(), pictures.end(), std::back_inserter(unshown),
                 [&](const std::string& p) { return shownBefore.count(p) == 0; });
    std::vector<std::string> gone = {*shownBefore.begin(), *std::next(shownBefore.begin()), unshown[0],
                                     unshown[1]};
    std::erase_if(pictures,
                  [&](const std::string& p) { return std::count(gone.begin(), gone.end(), p) > 0; });
    // Numbers from 100 up cannot collide with the names 0 to 9 already in use.
    const std::vector<std::string> added = NumberedPictures(100, 3);
    pictures.insert(pictures.end(), added.begin(), added.end());

    // The first two unshown pictures were removed, so four remain; with the three new ones the
    // round has seven changes to go.
    std::set<std::string> expected(unshown.begin() + 2, unshown.end());
    expected.insert(added.begin(), added.end());
    std::set<std::string> rest;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string picked = runner.Change(pictures);
        EXPECT_TRUE(rest.insert(picked).second) << picked << " came twice in one round";
    }
    EXPECT_EQ(rest, expected) << "the round goes on with the pictures it has not shown, new ones included";

    // Then a new round over the nine pictures there are now, the stale records gone with the old round.
    std::set<std::string> next;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        next.insert(runner.Change(pictures));
    }
    EXPECT_EQ(next, std::set<std::string>(pictures.begin(), pictures.end()));
    // One record per present picture: leftovers from the earlier round, such as those of the
    // removed pictures, would push the size above nine.
    EXPECT_EQ(runner.shown.size(), pictures.size());
}

TEST(ShuffleRoundTest, SmallAndOddCollections) {
    // Builds a shown list in the form PickInRound keeps: path hashes in ascending order.
    const auto hashes = [](std::vector<std::string> paths) {
        ShownPictures shown;
        for (const std::string& p : paths) {
            shown.push_back(StableHash64(p));
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        std::string current;
        ShownPictures shown;
        int draw;  // what every draw answers
        int chosen;
        ShownPictures shownAfter;
        int poolSize;  // the range asked of the draw, 0 when none is made
    };
    // In "all shown", the current /b.jpg is left out of the new round's first draw, so the pool is
    // /a.jpg and /c.jpg: the range is 2, and draw 1 gives /c.jpg at index 2. The new shown list
    // holds that picture alone. In "a folder listed twice", only /a.jpg is unshown and its two
    // entries count once, so the range is 1 and the first entry, index 0, is chosen.
    const Case cases[] = {
        {"none: the round stays", {}, "/a.jpg", hashes({"/a.jpg"}), 0, -1, hashes({"/a.jpg"}), 0},
        {"one, the current", {"/a.jpg"}, "/a.jpg", hashes({"/a.jpg"}), 0, 0, hashes({"/a.jpg"}), 0},
        {"a folder listed twice: one picture",
         {"/a.jpg", "/b.jpg", "/a.jpg", "/b.jpg"},
         "/b.jpg",
         hashes({"/b.jpg"}),
         0,
         0,
         hashes({"/a.jpg", "/b.jpg"}),
         1},
        {"all shown: a new round without the current",
         {"/a.jpg", "/b.jpg", "/c.jpg"},
         "/b.jpg",
         hashes({"/a.jpg", "/b.jpg", "/c.jpg", "/gone.jpg"}),
         1,
         2,
         hashes({"/c.jpg"}),
         2},
        {"only the current unshown (chosen by hand): a new round",
         {"/a.jpg", "/b.jpg", "/c.jpg"},
         "/c.jpg",
         hashes({"/a.jpg", "/b.jpg"}),
         0,
         0,
         hashes({"/a.jpg"}),
         2},
        {"records of pictures gone count for nothing",
         {"/a.jpg", "/b.jpg"},
         "NOFILE",
         hashes({"/a.jpg", "/gone.jpg"}),
         0,
         1,
         hashes({"/a.jpg", "/b.jpg", "/gone.jpg"}),
         1},
        {"letter case makes another picture",
         {"/A.jpg", "/a.jpg"},
         "/a.jpg",
         hashes({"/a.jpg"}),
         0,
         0,
         hashes({"/A.jpg", "/a.jpg"}),
         1},
    };
    for (const Case& c : cases) {
        // Stays 0 if no draw is made, which is what the cases with no candidates or a single one
        // expect.
        int asked = 0;
        const RoundPick pick = PickInRound(c.candidates, c.current, c.shown, [&](int n) {
            asked = n;
            return c.draw;
        });
        EXPECT_EQ(pick.index, c.chosen) << c.name;
        EXPECT_EQ(pick.shown, c.shownAfter) << c.name;
        EXPECT_EQ(asked, c.poolSize) << c.name;
    }
}

}  // namespace
}  // namespace drivane
