#pragma once

#include <string>
#include <string_view>

#include "platform/AsciiCase.h"

namespace drivane {

// The picture types Drivane takes, each with its own check box and settings key, known by the extension
// alone, wherever a name is met: the folder scan, the apply pipeline, the picture dialog's preview.
enum class PictureKind { None, Bmp, Jpg, Gif, Png, Webp, Heic };

// The kind an extension names (dot included: ".jpeg"), ASCII letter case ignored. ".jpeg", ".jpe" and
// ".jfif" are JPEG pictures as much as ".jpg"; ".heif" and ".avif" (the same container) go with ".heic".
// Inline: the folder scan asks it for every file it meets.
constexpr PictureKind PictureKindOfExtension(std::string_view extension);

// The kind of the picture `path` names, by its extension (paths::Extension's rule).
PictureKind PictureKindOfPath(const std::string& path);

// --- implementation ---------------------------------------------------------------------------------------

namespace picture_kinds_detail {
struct Entry {
    std::string_view extension;  // upper case
    PictureKind kind;
};
inline constexpr Entry kExtensions[] = {
    {".BMP", PictureKind::Bmp},   {".JPG", PictureKind::Jpg},   {".JPEG", PictureKind::Jpg},
    {".JPE", PictureKind::Jpg},   {".JFIF", PictureKind::Jpg},  {".GIF", PictureKind::Gif},
    {".PNG", PictureKind::Png},   {".WEBP", PictureKind::Webp}, {".HEIC", PictureKind::Heic},
    {".HEIF", PictureKind::Heic}, {".AVIF", PictureKind::Heic},
};
inline constexpr std::size_t kLongest = 5;
}  // namespace picture_kinds_detail

constexpr PictureKind PictureKindOfExtension(std::string_view extension) {
    using namespace picture_kinds_detail;
    if (extension.size() > kLongest) {
        return PictureKind::None;
    }
    char upper[kLongest] = {};
    for (std::size_t i = 0; i < extension.size(); ++i) {
        upper[i] = AsciiUpper(extension[i]);
    }
    const std::string_view key(upper, extension.size());
    for (const Entry& entry : kExtensions) {
        if (entry.extension == key) {
            return entry.kind;
        }
    }
    return PictureKind::None;
}

}  // namespace drivane
