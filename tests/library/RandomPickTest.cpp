/*
 * Runs PickCandidate over a table of cases with scripted draws, checking both the chosen index and
 * the number of draws used.
 */
#include <gtest/gtest.h>

#include <deque>

#include "library/RandomPick.h"

namespace drivane {
namespace {

// Answers draws from a script, so that the redraw rule can be followed step by step.
struct ScriptedDraw {
    std::deque<int> script;
    int calls = 0;
    int operator()(int range) {
        ++calls;
        // The script must hold a value for every draw made, since front() on an empty deque is
        // undefined.
        const int value = script.front();
        script.pop_front();
        EXPECT_LT(value, range);
        return value;
    }
};

TEST(RandomPickTest, PickRules) {
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        std::string current;
        std::deque<int> draws;
        int chosen;
        int drawsUsed;
    };
    const Case cases[] = {
        {"none", {}, "/a.jpg", {}, -1, 0},
        {"one that is current", {"/a.jpg"}, "/a.jpg", {}, 0, 0},
        {"redraw past the current", {"/a.jpg", "/b.jpg"}, "/a.jpg", {0, 0, 1}, 1, 3},
        {"all current: first", {"/a.jpg", "/a.jpg"}, "/a.jpg", {}, 0, 0},
        {"case differs: different", {"/A.jpg", "/a.jpg"}, "/a.jpg", {0}, 0, 1},
        {"first draw fine", {"/a.jpg", "/b.jpg", "/c.jpg"}, "NOFILE", {2}, 2, 1},
    };
    for (const Case& c : cases) {
        ScriptedDraw draw{c.draws};
        // std::ref keeps the count in this object rather than in a copy. In the redraw case the
        // draws 0 and 0 hit the current /a.jpg and 1 is taken, which makes three calls.
        EXPECT_EQ(PickCandidate(c.candidates, c.current, std::ref(draw)), c.chosen) << c.name;
        EXPECT_EQ(draw.calls, c.drawsUsed) << c.name;
    }
}

}  // namespace
}  // namespace drivane
