#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// Where a desktop that keeps its background in GSettings reads the picture and its placement.
struct GSettingsBackground {
    const char* schema;                     // e.g. "org.gnome.desktop.background"
    std::vector<const char*> uriKeys;       // keys holding a file:// URI; those the schema lacks are skipped
    std::vector<const char*> filenameKeys;  // keys holding a plain path
    const char* optionsKey;                 // the placement: "wallpaper", "stretched" or "centered"
};

// A backend for a desktop that reads its background from GSettings; it applies when XDG_CURRENT_DESKTOP
// names one of `desktops`, or a desktop window of one of `programs` covers the X root. Written through GIO
// in this process; no tool is run.
std::unique_ptr<DesktopBackend> MakeGSettingsDesktop(std::string_view name,
                                                     std::vector<std::string_view> desktops,
                                                     std::vector<std::string_view> programs,
                                                     GSettingsBackground background);

}  // namespace drivane
