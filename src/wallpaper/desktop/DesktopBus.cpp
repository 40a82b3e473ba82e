/*
 * Checks that backends make before they hand a picture over the session bus; each failure is
 * recorded with request.Refuse, so the caller only has to give up.
 */
#include "wallpaper/desktop/DesktopBus.h"

namespace drivane {

std::optional<SessionBus> BusWithService(WallpaperRequest& request, const char* service,
                                         const std::string& program) {
    std::string error;
    std::optional<SessionBus> bus = SessionBus::Connect(error);
    if (!bus) {
        request.Refuse(error);
        return std::nullopt;
    }
    if (!bus->HasOwner(service)) {
        request.Refuse(program + " is not running");
        return std::nullopt;
    }
    return bus;
}

// The -1 has the path read up to its terminating null.
bool PathIsUtf8For(WallpaperRequest& request, const std::string& path, const std::string& taker) {
    if (g_utf8_validate(path.c_str(), -1, nullptr)) {
        return true;
    }
    request.Refuse(taker + " takes only UTF-8 paths, and " + path + " is not one");
    return false;
}

}  // namespace drivane
