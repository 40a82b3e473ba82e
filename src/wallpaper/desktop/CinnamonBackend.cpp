#include "wallpaper/desktop/GSettingsDesktop.h"

namespace drivane {

// Cinnamon (XDG_CURRENT_DESKTOP "X-Cinnamon") keeps GNOME's background keys under its own schema,
// org.cinnamon.desktop.background, without a dark variant.
std::unique_ptr<DesktopBackend> MakeCinnamonBackend() {
    return MakeGSettingsDesktop("cinnamon", {"X-Cinnamon", "Cinnamon"},
                                {"org.cinnamon.desktop.background", {"picture-uri"}, {}, "picture-options"});
}

}  // namespace drivane
