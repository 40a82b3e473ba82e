#pragma once

#include <optional>
#include <string_view>

namespace drivane {

// A signed decimal integer that fits in 32 bits: an optional + or - followed by one or more digits and
// nothing else.
std::optional<int> ParseDecimalInteger(std::string_view text);

// The number a settings value stands for: text longer than two characters that starts with 0x or 0X is
// hexadecimal (up to 8 digits, taken as the 32-bit pattern, so 0xFFFFFFFF is -1); any other text is a
// signed decimal integer.
std::optional<int> ParseIniInteger(std::string_view text);

}  // namespace drivane
