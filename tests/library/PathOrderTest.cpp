/*
 * Sorts a handful of paths with ComparePaths and checks the resulting order, and that a path
 * compares equal to itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/PathOrder.h"

namespace drivane {
namespace {

TEST(PathOrderTest, CaseIgnoredAndParentsBeforeTheirSubdirectories) {
    std::vector<std::string> paths = {"/home/ann/pics2",      "/home/ann/Pics/cats", "/",
                                      "/home/ann/Pics",       "/home/ann/music",     "/home/ann/pics",
                                      "/home/ann/Pics/Cats/x"};
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return ComparePaths(a, b) < 0; });
    // Pics and pics differ only in case, yet have a fixed order, which std::sort, not being
    // stable, can only take from ComparePaths.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/", "/home/ann/music", "/home/ann/Pics", "/home/ann/pics",
                                        "/home/ann/Pics/cats", "/home/ann/Pics/Cats/x", "/home/ann/pics2"}));
    EXPECT_EQ(ComparePaths("/a", "/a"), 0);
}

}  // namespace
}  // namespace drivane
