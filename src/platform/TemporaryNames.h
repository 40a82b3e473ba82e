#pragma once

#include <string>
#include <string_view>

// The names of the temporary files that atomic replacements make beside their target: ".<target name>."
// followed by six characters of kNameAlphabet, the form mkstemp(3) makes. Stale ones are recognised by it.
namespace drivane::temporary_names {

inline constexpr std::string_view kNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t kRandomLength = 6;

inline std::string Prefix(const std::string& name) {
    return "." + name + ".";
}

inline bool IsTemporaryName(std::string_view candidate, const std::string& prefix) {
    if (candidate.size() != prefix.size() + kRandomLength || !candidate.starts_with(prefix)) {
        return false;
    }
    return candidate.substr(prefix.size()).find_first_not_of(kNameAlphabet) == std::string_view::npos;
}

}  // namespace drivane::temporary_names
