/*
 * Checks the conversion between a directory's key name and its number in both directions,
 * including the exact error text for names that hold no number.
 */
#include <gtest/gtest.h>

#include "library/DirectoryNumbers.h"
#include "platform/Errors.h"

namespace drivane {
namespace {

TEST(DirectoryNumbersTest, NumberIsEverythingAfterTheThirdCharacter) {
    // The first three characters are skipped unchecked, so XYZ3 is accepted. A sign and leading
    // zeros are allowed in the rest.
    const std::pair<const char*, int> good[] = {{"DIR0", 0}, {"DIR12", 12}, {"DIR007", 7}, {"dir5", 5},
                                                {"XYZ3", 3}, {"DIR-4", -4}, {"DIR+8", 8}};
    for (const auto& [name, number] : good) {
        EXPECT_EQ(DirectoryNumberFromKeyName(name), number) << name;
    }
    // A name shorter than the prefix counts as having an empty number, and a value too large for
    // int fails like stray letters do.
    const std::pair<const char*, const char*> bad[] = {
        {"DIR", "'' is not a valid integer value"},
        {"DI", "'' is not a valid integer value"},
        {"DIRx", "'x' is not a valid integer value"},
        {"DIR1a", "'1a' is not a valid integer value"},
        {"DIR99999999999", "'99999999999' is not a valid integer value"}};
    for (const auto& [name, message] : bad) {
        try {
            DirectoryNumberFromKeyName(name);
            ADD_FAILURE() << name << " was accepted";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(DirectoryNumbersTest, KeyNameIsFormedWithoutLeadingZeros) {
    EXPECT_EQ(DirectoryKeyName(0), "DIR0");
    EXPECT_EQ(DirectoryKeyName(7), "DIR7");
    EXPECT_EQ(DirectoryKeyName(120), "DIR120");
}

}  // namespace
}  // namespace drivane
