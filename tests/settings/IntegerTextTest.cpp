/*
 * Two readers of int text are run over tables that pair a text with the int it must give, or with
 * nullopt where it must be refused. The first table covers the decimal reader, the second the
 * settings reader, which also takes 0x and otherwise reads decimal. A failure prints the text in
 * quotes, so blanks and the empty text stay visible.
 */
#include "settings/IntegerText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace drivane {
namespace {

struct IntegerCase {
    std::string text;
    // nullopt stands for a refusal, which keeps it apart from a text that reads as 0.
    std::optional<int> expected;
};

TEST(IntegerTextTest, DecimalIntegers) {
    const IntegerCase cases[] = {
        {"0", 0},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"12a", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x1E", std::nullopt},  // hexadecimal only through ParseIniInteger
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(ParseDecimalInteger(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Up to eight hexadecimal digits are taken as the 32 bits of the int, so 0xFFFFFFFF gives -1,
// while decimal 2147483648 is out of range and refused.
TEST(IntegerTextTest, SettingsIntegersTakeHexadecimalAfterAPrefix) {
    const IntegerCase cases[] = {
        {"0x1E", 30},
        {"0X1e", 30},
        {"0x0", 0},
        {"0x7FFFFFFF", 2147483647},
        {"0x80000000", -2147483647 - 1},
        {"0xFFFFFFFF", -1},
        {"0x0000000A", 10},
        {"0x00000000A", std::nullopt},  // nine digits, even though the number is small
        {"0x100000000", std::nullopt},
        {"0x", std::nullopt},  // too short for the prefix, and not decimal either
        {"0x-1", std::nullopt},
        {"0x+1", std::nullopt},
        {"0x1G", std::nullopt},
        {"0x 1", std::nullopt},
        {"x1E", std::nullopt},
        {"-0x1", std::nullopt},
        {"0", 0},  // decimal texts still read
        {"-5", -5},
        {"+7", 7},
        {"2147483648", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(ParseIniInteger(c.text), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace drivane
