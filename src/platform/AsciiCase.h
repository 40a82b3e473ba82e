#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace drivane {

// Drivane compares extensions and parent folders ignoring the case of the ASCII letters a to z only; every
// other byte, UTF-8 included, compares as it is.
constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

// Hash and equality for unordered containers keyed by such names; transparent, so a lookup by string_view
// makes no copy.
struct AsciiCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : text) {
            hash = (hash ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
};

struct AsciiCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringAsciiCase(a, b); }
};

}  // namespace drivane
