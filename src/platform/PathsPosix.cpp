#include <sys/stat.h>

#include <cstdlib>

#include "platform/Paths.h"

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

std::string OldSettingsFilePath() {
    return {};
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace drivane::paths
