#include <gtest/gtest.h>

#include "library/Subdirectory.h"

namespace drivane {
namespace {

TEST(SubdirectoryTest, PrefixMustEndAtASeparator) {
    struct Case {
        const char* path;
        const char* parent;
        bool below;
    };
    const Case cases[] = {
        {"/home/a/Pics/Cats", "/home/a/Pics", true},
        {"/home/a/pics/cats", "/HOME/A/PICS", true},  // ASCII case ignored
        {"/home/a/Pics2", "/home/a/Pics", false},     // a sibling that merely starts alike
        {"/home/a/Pics 2/x", "/home/a/Pics", false},
        {"/home/a/Pics", "/home/a/Pics", false},  // the same length
        {"/home/a/pics", "/home/a/Pics", false},
        {"/home/a/Pics", "/", true},  // the root keeps its separator
        {"/", "/", false},
        {"/home/a/Pics", "/home/a/Pics/Cats", false},  // parent longer
        {"/home/b/Pics", "/home/a", false},
        {"/home/\xC3\xA9t\xC3\xA9/x", "/home/\xC3\x89T\xC3\x89", false},  // only ASCII letters fold
        {"/x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSubdirectoryOf(c.path, c.parent), c.below) << c.path << " below " << c.parent;
    }
}

}  // namespace
}  // namespace drivane
