/*
 * Builds Drivane's Linux paths by appending fixed names to the XDG base folders, which are looked
 * up anew at each call. The results are plain text: making one neither creates nor checks a
 * folder.
 */
#include <sys/stat.h>

#include "platform/Paths.h"
#include "platform/XdgDirectories.h"

namespace drivane::paths {

std::string ConfigDirectory() {
    return xdg::ConfigHome() + "/drivane";
}

std::string SettingsFilePath() {
    return ConfigDirectory() + "/drivane.ini";
}

std::string ConvertedBitmapPath() {
    return xdg::DataHome() + "/drivane/drivane.bmp";
}

std::string PictureSizeCachePath() {
    return xdg::CacheHome() + "/drivane/picture-sizes";
}

bool IsRoot(const std::string& directory) {
    return directory == std::string(1, kSeparator);
}

std::string OldSettingsFilePath() {
    return {};
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as one.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace drivane::paths
