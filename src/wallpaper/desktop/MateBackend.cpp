#include "wallpaper/desktop/GSettingsDesktop.h"

namespace drivane {

// MATE's file manager (caja) draws the background from org.mate.background, whose picture-filename holds a
// plain path rather than a URI.
std::unique_ptr<DesktopBackend> MakeMateBackend() {
    return MakeGSettingsDesktop("mate", {"MATE"}, {"caja"},
                                {"org.mate.background", {}, {"picture-filename"}, "picture-options"});
}

}  // namespace drivane
