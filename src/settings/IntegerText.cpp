#include "settings/IntegerText.h"

#include <charconv>
#include <cstdint>

namespace drivane {

std::optional<int> ParseDecimalInteger(std::string_view text) {
    // from_chars takes a minus sign but no plus sign; a plus must not hide a second sign behind it.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    const char* const end = text.data() + text.size();
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseIniInteger(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        if (digits.size() > 8) {
            return std::nullopt;
        }
        const char* const end = digits.data() + digits.size();
        std::uint32_t pattern = 0;
        const auto [stop, error] = std::from_chars(digits.data(), end, pattern, 16);
        if (error != std::errc() || stop != end) {
            return std::nullopt;
        }
        // The eight digits are the bit pattern of a 32-bit number, so 0xFFFFFFFF stands for -1.
        return static_cast<int>(static_cast<std::int32_t>(pattern));
    }
    return ParseDecimalInteger(text);
}

}  // namespace drivane
