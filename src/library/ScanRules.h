#pragma once

#include <string_view>

#include "library/DirectoryScan.h"
#include "platform/PictureKinds.h"

// What the directory scan takes, on every system: the rules each walker (DirectoryScan.cpp on Linux,
// DirectoryScanWin32.cpp on Windows) applies to the names it meets.
namespace drivane::scan_rules {

// By the extension: the last "." to the end of the name.
inline PictureKind KindOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? PictureKind::None : PictureKindOfExtension(name.substr(dot));
}

inline bool Enabled(PictureKind kind, const ScanTarget& target) {
    switch (kind) {
        case PictureKind::Bmp:
            return target.IsBmpEnabled();
        case PictureKind::Jpg:
            return target.IsJpgEnabled();
        case PictureKind::Gif:
            return target.IsGifEnabled();
        case PictureKind::Png:
            return target.IsPngEnabled();
        case PictureKind::Webp:
            return target.IsWebpEnabled();
        case PictureKind::Heic:
            return target.IsHeicEnabled();
        case PictureKind::None:
            break;
    }
    return false;
}

// A path with a line break cannot be recorded in the settings file.
inline bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// How often a walk lets the window breathe, in directory entries.
inline constexpr int kEntriesPerBreath = 512;

}  // namespace drivane::scan_rules
