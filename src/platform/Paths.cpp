/*
 * Builds paths and takes them apart as plain strings. The names of the further bitmaps are derived
 * from ConvertedBitmapPath, so they stay in its folder and keep its extension.
 */
#include "platform/Paths.h"

#include "platform/AsciiCase.h"

namespace drivane::paths {

std::string Join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && IsSeparator(directory.back())) {
        return directory + name;
    }
    // An empty directory gets a separator too, so the result then starts with one.
    return directory + kSeparator + name;
}

std::string ShownPicturesFilePath() {
    return Join(ConfigDirectory(), "shown-pictures");
}

namespace {

// The converted bitmap's path with `suffix` before its extension.
std::string BesideConvertedBitmap(std::string_view suffix) {
    std::string path = ConvertedBitmapPath();
    const std::size_t dot = path.rfind('.');
    return path.insert(dot, suffix);
}

}  // namespace

std::string MonitorBitmapPath(std::string_view monitor) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "-monitor-";
    for (const char c : monitor) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.') {
            name += c;
        } else {
            // "_" itself is escaped as well, as "_5F", which keeps the escapes unambiguous: "DP 1"
            // becomes "DP_201".
            name += '_';
            name += kHex[byte >> 4];
            name += kHex[byte & 0xf];
        }
    }
    return BesideConvertedBitmap(name);
}

std::string SpannedBitmapPath() {
    return BesideConvertedBitmap("-spanned");
}

std::string Extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of(kSeparators);
    // A dot in a folder's name does not count: "/a.b/c" has its last dot at 2, before the
    // separator at 4, and gives "".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return {};
    }
    return path.substr(dot);
}

bool HasExtension(const std::string& path, std::string_view extension) {
    return EqualsIgnoringAsciiCase(Extension(path), extension);
}

}  // namespace drivane::paths
