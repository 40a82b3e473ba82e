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
    virtual bool IsPngEnabled() const = 0;
    virtual bool IsWebpEnabled() const = 0;
    // .heic, .heif and .avif
    virtual bool IsHeicEnabled() const = 0;
    virtual void AddCandidate(const std::string& path) = 0;
    // Asked now and then during a long scan: the window can handle its events here; false stops the scan.
    virtual bool KeepGoing() { return true; }
};

// Collects the pictures of the enabled types in `directory` (a path without a trailing separator; "" is the
// root), and with `recurse` in its subdirectories at any depth, depth first in the order the file system
// delivers entries. Hidden entries are neither taken nor entered: names starting with "." on Linux, entries
// with the hidden or system attribute on Windows. A picture is a regular file (after following links) whose
// extension names an enabled picture type (PictureKinds.h), ASCII case ignored, and whose path holds no line
// break (the settings file could not record it). Links to directories are followed, but each directory is
// entered once per scan, however many links lead to it, so loops and graphs of links end soon. Folders of the
// kernel's pseudo file systems (/proc, /sys, /dev) are not entered, so a path found names the picture as the
// user knows it. A directory that cannot be opened contributes nothing, silently.
void ScanDirectory(const std::string& directory, bool recurse, ScanTarget& target);

}  // namespace drivane
