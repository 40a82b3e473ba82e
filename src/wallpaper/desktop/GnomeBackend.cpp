#include "wallpaper/desktop/GSettingsDesktop.h"

namespace drivane {

// GNOME Shell draws the background named in org.gnome.desktop.background. Budgie and Unity read the same
// keys, and so do the programs that draw a desktop window in other GNOME sessions: Nautilus up to 3.26 and
// GNOME Flashback. Since GNOME 42 the dark style shows picture-uri-dark instead, so both are set where the
// schema has the second key; older schemas lack it.
std::unique_ptr<DesktopBackend> MakeGnomeBackend() {
    return MakeGSettingsDesktop(
        "gnome", {"GNOME", "Budgie", "Unity"}, {"nautilus", "gnome-flashback"},
        {"org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, {}, "picture-options"});
}

}  // namespace drivane
