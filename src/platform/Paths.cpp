#include "platform/Paths.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/AsciiCase.h"

namespace drivane::paths {

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// The XDG base directory variable when it holds an absolute path, else the fallback below HOME.
std::string XdgDirectory(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return Home() + "/" + fallbackBelowHome;
}

}  // namespace

std::string ConfigDirectory() {
    return XdgDirectory("XDG_CONFIG_HOME", ".config") + "/drivane";
}

std::string SettingsFilePath() {
    return ConfigDirectory() + "/drivane.ini";
}

std::string ConvertedBitmapPath() {
    return XdgDirectory("XDG_DATA_HOME", ".local/share") + "/drivane/drivane.bmp";
}

bool IsRoot(const std::string& directory) {
    return directory == std::string(1, kSeparator);
}

std::string Join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == kSeparator) {
        return directory + name;
    }
    return directory + kSeparator + name;
}

std::string Extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.rfind(kSeparator);
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return {};
    }
    return path.substr(dot);
}

bool HasExtension(const std::string& path, std::string_view extension) {
    return EqualsIgnoringAsciiCase(Extension(path), extension);
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace drivane::paths
