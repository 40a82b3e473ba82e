#pragma once

#include <string>

#include "wallpaper/desktop/X11Connection.h"

namespace drivane {

// Makes `background`, a pixmap whose connection has already closed with RetainPermanent (so that no setter
// freeing it can break a live connection), the root window's background. Follows the convention of X
// wallpaper setters: the pixmap is named in _XROOTPMAP_ID and ESETROOT_PMAP_ID, and the background the
// properties named before is freed by killing its client, but only once that client's connection is closed.
// Reading, freeing and setting are one step towards other setters (the server is grabbed meanwhile). On a
// new connection of its own; whether the root shows the background, otherwise `failure` says why.
bool PublishRootBackground(Pixmap background, std::string& failure);

}  // namespace drivane
