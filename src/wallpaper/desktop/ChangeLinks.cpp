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

std::string ChangeLinkName(std::uint64_t number) {
    return std::string(kLinkPrefix) + std::to_string(number) + std::string(kLinkSuffix);
}

std::optional<std::uint64_t> ChangeLinkNumber(std::string_view name) {
    if (name.size() <= kLinkPrefix.size() + kLinkSuffix.size() || !name.starts_with(kLinkPrefix) ||
        !name.ends_with(kLinkSuffix)) {
        return std::nullopt;
    }
    const std::string_view digits =
        name.substr(kLinkPrefix.size(), name.size() - kLinkPrefix.size() - kLinkSuffix.size());
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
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
    const auto newest = std::max_element(links.begin(), links.end());
    for (auto link = links.begin(); link != links.end(); ++link) {
        if (link != newest) {
            fs::remove(link->second, error);
        }
    }
}

}  // namespace drivane
