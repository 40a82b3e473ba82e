#include "wallpaper/desktop/GSettingsDesktop.h"

namespace drivane {

// Cinnamon (XDG_CURRENT_DESKTOP "X-Cinnamon") keeps GNOME's background keys under its own schema,
// org.cinnamon.desktop.background, without a dark variant. Its file manager draws the desktop window from
// them (nemo-desktop; nemo itself in older versions).
std::unique_ptr<DesktopBackend> MakeCinnamonBackend() {
    return MakeGSettingsDesktop("cinnamon", {"X-Cinnamon", "Cinnamon"}, {"nemo-desktop", "nemo"},
                                {"org.cinnamon.desktop.background", {"picture-uri"}, {}, "picture-options"});
}

}  // namespace drivane
