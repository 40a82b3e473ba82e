#include "platform/Paths.h"

#include "platform/AsciiCase.h"

namespace drivane::paths {

std::string Join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && IsSeparator(directory.back())) {
        return directory + name;
    }
    return directory + kSeparator + name;
}

std::string ShownPicturesFilePath() {
    return Join(ConfigDirectory(), "shown-pictures");
}

std::string Extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of(kSeparators);
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return {};
    }
    return path.substr(dot);
}

bool HasExtension(const std::string& path, std::string_view extension) {
    return EqualsIgnoringAsciiCase(Extension(path), extension);
}

}  // namespace drivane::paths
