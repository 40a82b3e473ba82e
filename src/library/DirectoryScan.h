#pragma once

#include <string>

namespace drivane {

// Where a scan delivers its findings and learns which picture types are enabled.
class ScanTarget {
public:
    virtual ~ScanTarget() = default;
    virtual bool IsBmpEnabled() const = 0;
    virtual bool IsJpgEnabled() const = 0;
    virtual bool IsGifEnabled() const = 0;
    virtual void AddCandidate(const std::string& path) = 0;
};

// Collects the pictures of the enabled types in `directory` (a path without a trailing separator; "" is the
// root), and with `recurse` in its subdirectories at any depth, depth first in the order the file system
// delivers entries. Hidden entries (names starting with ".") are neither taken nor entered. A file is a
// picture when its name ends in .bmp, .jpg or .gif, ASCII case ignored. Links to directories are followed,
// but a directory already open on the current path of the walk is not entered again, so a link loop ends.
// A directory that cannot be read contributes nothing, silently.
void ScanDirectory(const std::string& directory, bool recurse, ScanTarget& target);

}  // namespace drivane
