/*
 * Builds and reads the names of change links and clears out old ones. ChangeLinkNumber undoes
 * ChangeLinkName, and RemoveEarlierChangeLinks relies on it to pick out the links in a folder, so
 * the two name functions must change together.
 */
#include "wallpaper/desktop/ChangeLinks.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <vector>

namespace drivane {

namespace {

constexpr std::string_view kLinkPrefix = "drivane-";
constexpr std::string_view kLinkSuffix = ".bmp";

}  // namespace

// Number 12 gives drivane-12.bmp for part 0 and drivane-12-3.bmp for part 3.
std::string ChangeLinkName(std::uint64_t number, std::uint64_t part) {
    std::string name = std::string(kLinkPrefix) + std::to_string(number);
    if (part != 0) {
        name += "-" + std::to_string(part);
    }
    return name + std::string(kLinkSuffix);
}

namespace {

// Digits only: from_chars alone would take a sign or stop early.
std::optional<std::uint64_t> ChangeLinkDigits(std::string_view digits) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<std::uint64_t> ChangeLinkNumber(std::string_view name) {
    // The size test asks for at least one character between prefix and suffix, which also keeps
    // the length passed to substr below from wrapping round.
    if (name.size() <= kLinkPrefix.size() + kLinkSuffix.size() || !name.starts_with(kLinkPrefix) ||
        !name.ends_with(kLinkSuffix)) {
        return std::nullopt;
    }
    std::string_view digits =
        name.substr(kLinkPrefix.size(), name.size() - kLinkPrefix.size() - kLinkSuffix.size());
    // For "12-3" the part "3" is checked and dropped, leaving 12. With "1-2-3" the part would be
    // "2-3", which is not all digits, so the name is refused.
    if (const std::size_t dash = digits.find('-'); dash != std::string_view::npos) {
        if (!ChangeLinkDigits(digits.substr(dash + 1))) {
            return std::nullopt;
        }
        digits = digits.substr(0, dash);
    }
    return ChangeLinkDigits(digits);
}

void RemoveEarlierChangeLinks(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::pair<std::uint64_t, fs::path>> links;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (const auto number = ChangeLinkNumber(entry->path().filename().string())) {
            links.emplace_back(*number, entry->path());
        }
    }
    if (links.size() < 2) {
        return;
    }
    // Pairs compare by number first; the path only breaks ties between parts of one change, and
    // all of those are kept below.
    const std::uint64_t newest = std::max_element(links.begin(), links.end())->first;
    for (const auto& [number, path] : links) {
        if (number != newest) {
            fs::remove(path, error);
        }
    }
}

}  // namespace drivane
