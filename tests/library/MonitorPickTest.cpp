/*
 * Checks how pictures are dealt out to several monitors by shape, by what each monitor shows now
 * and by what the others get. The first test sends a table of cases through Picks, which calls
 * PickForMonitors with a seeded generator and turns the indices back into names; sixty seeds per
 * case have to bring up every allowed picture and no other. The second test counts how often
 * shapes are asked among ten thousand candidates. No picture files are needed, because ShapeByName
 * reads the shape off the candidate's name.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "library/MonitorPick.h"

namespace drivane {
namespace {

MonitorToFill Landscape(const char* current = "") {
    return {"wide", 1920, 1080, current};
}
MonitorToFill Portrait(const char* current = "") {
    return {"tall", 1080, 1920, current};
}

// Candidates by name; the first letter gives the shape: L landscape, P portrait, S square, U unknown.
Shape ShapeByName(const std::string& name) {
    // front() needs a name that is not empty. Names such as "A" and "X" in the cases below reach
    // the default and count as Unknown.
    switch (name.front()) {
        case 'L':
            return Shape::Landscape;
        case 'P':
            return Shape::Portrait;
        case 'S':
            return Shape::Square;
        default:
            return Shape::Unknown;
    }
}

std::vector<std::string> Picks(const std::vector<MonitorToFill>& monitors,
                               const std::vector<std::string>& candidates, unsigned seed) {
    // The same seed repeats the same draws within one standard library; another library may map
    // them to other picks, since the distribution's algorithm is not standardised.
    std::mt19937 random(seed);
    // Shapes are asked by index into candidates, and a draw covers 0 to n - 1 inclusive, so n has
    // to be at least 1.
    const std::vector<int> picks = PickForMonitors(
        monitors, candidates, [&](std::size_t i) { return ShapeByName(candidates[i]); },
        [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); });
    EXPECT_EQ(picks.size(), monitors.size());
    std::vector<std::string> names;
    for (const int pick : picks) {
        // A negative index means the monitor gets no picture and becomes "-", which the cases can
        // list like a name; at() throws on an index past the end.
        names.push_back(pick < 0 ? "-" : candidates.at(static_cast<std::size_t>(pick)));
    }
    return names;
}

TEST(MonitorPickTest, RulesOverManyDraws) {
    const struct {
        const char* what;
        std::vector<MonitorToFill> monitors;
        std::vector<std::string> candidates;
        std::vector<std::set<std::string>> allowed;  // per monitor: every one must come up over the draws
        // False where monitors have to share a picture, or where there are no candidates and "-"
        // comes up for both.
        bool distinct;
    } cases[] = {
        {"no candidates", {Landscape(), Portrait()}, {}, {{"-"}, {"-"}}, false},
        {"landscape monitor: a landscape picture that is not the current one",
         {Landscape("L1")},
         {"L1", "P1", "L2", "L3"},
         {{"L2", "L3"}},
         true},
        {"portrait monitor: the portrait ones", {Portrait()}, {"L1", "P1", "L2", "P2"}, {{"P1", "P2"}}, true},
        {"unknown shapes and squares suit either", {Portrait()}, {"L1", "U1", "S1"}, {{"U1", "S1"}}, true},
        {"a square monitor takes any shape", {{"square", 1200, 1200, "L1"}}, {"L1", "P1"}, {{"P1"}}, true},
        {"nothing suits: crossed shapes are taken, still not the current one",
         {Portrait("L1")},
         {"L1", "L2", "L3"},
         {{"L2", "L3"}},
         true},
        {"the only suitable picture is current: it stays rather than a crossed one",
         {Portrait("P1")},
         {"L1", "P1", "L2"},
         {{"P1"}},
         true},
        {"one candidate for three monitors",
         {Landscape(), Landscape(), Portrait()},
         {"L1"},
         {{"L1"}, {"L1"}, {"L1"}},
         false},
        {"two monitors, two pictures: they swap",
         {Landscape("A"), Landscape("B")},
         {"A", "B"},
         {{"B"}, {"A"}},
         true},
        {"the first monitor leaves the second its only other picture",
         {Landscape("X"), Landscape("A")},
         {"A", "B"},
         {{"A"}, {"B"}},
         true},
        {"both show A: both change, to the same picture",
         {Landscape("A"), Landscape("A")},
         {"A", "B"},
         {{"B"}, {"B"}},
         false},
        {"a path listed twice is one picture",
         {Landscape(), Landscape()},
         {"A", "A", "B"},
         {{"A", "B"}, {"A", "B"}},
         true},
        {"a monitor that drew another's only picture moves on",
         {Portrait("P1"), {"square", 900, 900, "X"}},
         {"P1", "L1", "L2"},
         {{"P1"}, {"L1", "L2"}},
         true},
        {"each shape to its monitor, each picture once",
         {Landscape("L1"), Portrait("P1"), Landscape("L2")},
         {"L1", "L2", "L3", "P1", "P2", "U1"},
         {{"L2", "L3", "U1"}, {"P2", "U1"}, {"L1", "L3", "U1"}},
         true},
    };
    for (const auto& c : cases) {
        std::vector<std::set<std::string>> seen(c.monitors.size());
        for (unsigned seed = 1; seed <= 60; ++seed) {
            const std::vector<std::string> picks = Picks(c.monitors, c.candidates, seed);
            // This has to stop the test, because the loop below indexes allowed by the monitor's
            // position.
            ASSERT_EQ(picks.size(), c.allowed.size()) << c.what;
            for (std::size_t m = 0; m < picks.size(); ++m) {
                EXPECT_EQ(c.allowed[m].count(picks[m]), 1u)
                    << c.what << ": monitor " << m << " got " << picks[m];
                seen[m].insert(picks[m]);
            }
            if (c.distinct) {
                EXPECT_EQ(std::set<std::string>(picks.begin(), picks.end()).size(), picks.size())
                    << c.what << ": a picture twice, seed " << seed;
            }
        }
        // The loop has already rejected picks outside the allowed sets, so a difference that shows
        // up only here means that some allowed picture was missed by all sixty seeds.
        EXPECT_EQ(seen, c.allowed) << c.what << ": some allowed picture never came up";
    }
}

TEST(MonitorPickTest, ShapesAreAskedOnlyAsNeeded) {
    std::vector<std::string> candidates;
    for (int i = 0; i < 10000; ++i) {
        candidates.push_back("L" + std::to_string(i));
    }
    // Keyed by candidate index: the map's size is the number of different candidates asked, the
    // value how often each was.
    std::map<std::size_t, int> asked;
    const auto shapeOf = [&](std::size_t i) {
        ++asked[i];
        return ShapeByName(candidates[i]);
    };
    std::mt19937 random(7);
    const auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    // Suitable pictures everywhere: a few draws, a few headers.
    PickForMonitors({Landscape(), Landscape()}, candidates, shapeOf, draw);
    EXPECT_LE(asked.size(), 10u);

    // Two portrait monitors, one portrait picture among ten thousand: the draws cannot find a second one,
    // so every shape is asked, once, and the two share it.
    asked.clear();
    // shapeOf holds candidates by reference, so the second call sees this one as a portrait.
    candidates[4321] = "P";
    // Sharing a picture of the right shape wins over giving one monitor a landscape picture.
    EXPECT_EQ(PickForMonitors({Portrait(), Portrait()}, candidates, shapeOf, draw),
              (std::vector<int>{4321, 4321}));
    EXPECT_EQ(asked.size(), candidates.size());
    for (const auto& [index, times] : asked) {
        // Together with the size check above, this proves that each candidate was asked exactly
        // once.
        ASSERT_EQ(times, 1) << "candidate " << index;
    }
}

}  // namespace
}  // namespace drivane
