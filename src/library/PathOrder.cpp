/*
 * Orders paths by case-folded bytes, then by length, then by exact bytes, so zero means identical
 * text.
 */
#include "library/PathOrder.h"

#include <algorithm>

#include "platform/AsciiCase.h"

namespace drivane {

int ComparePaths(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Bytes compare unsigned, so UTF-8 sorts after ASCII.
        const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // Only paths equal but for case get here: "/A" sorts before "/a", as 65 is below 97.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace drivane
