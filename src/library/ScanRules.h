#pragma once

#include <cstring>
#include <string_view>

#include "library/DirectoryScan.h"
#include "platform/AsciiCase.h"

// What the directory scan takes, on every system: the rules each walker (DirectoryScan.cpp on Linux,
// DirectoryScanWin32.cpp on Windows) applies to the names it meets.
namespace drivane::scan_rules {

enum class PictureKind { None, Bmp, Jpg, Gif };

// By the extension: the last "." to the end of the name, ASCII case ignored.
inline PictureKind KindOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot != 4) {
        return PictureKind::None;
    }
    const char ext[3] = {AsciiUpper(name[dot + 1]), AsciiUpper(name[dot + 2]), AsciiUpper(name[dot + 3])};
    if (std::memcmp(ext, "BMP", 3) == 0) {
        return PictureKind::Bmp;
    }
    if (std::memcmp(ext, "JPG", 3) == 0) {
        return PictureKind::Jpg;
    }
    if (std::memcmp(ext, "GIF", 3) == 0) {
        return PictureKind::Gif;
    }
    return PictureKind::None;
}

inline bool Enabled(PictureKind kind, const ScanTarget& target) {
    switch (kind) {
        case PictureKind::Bmp:
            return target.IsBmpEnabled();
        case PictureKind::Jpg:
            return target.IsJpgEnabled();
        case PictureKind::Gif:
            return target.IsGifEnabled();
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
