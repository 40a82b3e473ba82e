/*
 * Finds the base folders from environment variables, read afresh at each call, with fixed
 * fallbacks. The three per-user lookups share DirectoryOr, while ConfigDirs splits a list and
 * keeps its order.
 */
#include "platform/XdgDirectories.h"

#include <cstdlib>
#include <string_view>

namespace drivane::xdg {

namespace {

std::string Home() {
    // A std::string must not be built from a null pointer, which getenv returns for an unset
    // variable.
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string DirectoryOr(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    // An empty value is not absolute either, so it takes the fallback too.
    if (value != nullptr && IsAbsolute(value)) {
        return value;
    }
    return Home() + "/" + fallbackBelowHome;
}

}  // namespace

std::string ConfigHome() {
    return DirectoryOr("XDG_CONFIG_HOME", ".config");
}

std::string DataHome() {
    return DirectoryOr("XDG_DATA_HOME", ".local/share");
}

std::string CacheHome() {
    return DirectoryOr("XDG_CACHE_HOME", ".cache");
}

std::vector<std::string> ConfigDirs() {
    std::vector<std::string> folders;
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    std::string_view rest = value != nullptr ? value : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (IsAbsolute(entry)) {
            folders.emplace_back(entry);
        }
        // Without the npos test, colon + 1 would wrap to 0 and the loop would never end.
        // "/a:b::/c" gives "/a" and "/c".
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (folders.empty()) {
        folders.emplace_back("/etc/xdg");
    }
    return folders;
}

}  // namespace drivane::xdg
