#pragma once

// GIO's headers (through SessionBus.h) before any Qt header.
#include "wallpaper/desktop/SessionBus.h"

#include <optional>
#include <string>

#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// The backends that reach their desktop over the session bus begin alike: a bus, the desktop's program on it,
// and a path it can take.

// The session bus, when `service` is on it; otherwise nothing, and the request refused with
// "<program> is not running" (or why there is no bus).
std::optional<SessionBus> BusWithService(WallpaperRequest& request, const char* service,
                                         const std::string& program);

// Whether `path` is UTF-8, as every D-Bus string must be; otherwise the request is refused, naming `taker`.
bool PathIsUtf8For(WallpaperRequest& request, const std::string& path, const std::string& taker);

}  // namespace drivane
