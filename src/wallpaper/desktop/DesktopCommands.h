#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

// What the backends send to the desktops, built apart from the sending so it can be checked case by case.

// A file:// URL for an absolute path, every byte outside the unreserved characters and "/" percent-encoded
// (a raw "#" would start a fragment, a raw "?" a query); empty for a relative path.
std::string FileUrl(const std::string& path);

// `text` (UTF-8) as a JavaScript string literal in double quotes: backslash, quotes, control characters
// and the line separators U+2028/U+2029 (line ends inside a literal for older engines) escaped, so the
// text can only ever be data in the script.
std::string JavaScriptStringLiteral(std::string_view text);

// Plasma's org.kde.image FillMode: a QtQuick Image fillMode number.
int PlasmaFillMode(WallpaperPlacement placement);
// The Plasma shell script that shows `url` on every desktop containment, and prints how many it set.
std::string PlasmaWallpaperScript(const std::string& url, WallpaperPlacement placement);

// A monitor's place on the desktop and the file:// URL of its own picture.
struct PlasmaMonitorPicture {
    QRect area;
    std::string url;
};
// The Plasma shell script that shows each monitor its own picture: a desktop containment takes the picture
// of the monitor whose place its screen has, and one on no such screen the first (the primary's). Prints
// how many containments it set.
std::string PlasmaMonitorWallpaperScript(const std::vector<PlasmaMonitorPicture>& pictures,
                                         WallpaperPlacement placement);

// xfdesktop's image-style number.
int XfceImageStyle(WallpaperPlacement placement);
// The xfconf property folders (".../workspace<N>/") to write: those of every existing ".../last-image"
// property of xfce4-desktop, or, when there is none yet, workspace 0 of each monitor (connector name).
std::vector<std::string> XfceBackdropFolders(const std::vector<std::string>& properties,
                                             const std::vector<std::string>& monitors);
// For a change that gives each monitor its own picture: each folder to write and which of `monitors`
// (connector names, the change's monitors in order, primary first) it shows. A monitor's existing folders
// (one per workspace) are its own; a monitor with none gets workspace 0 made (xfdesktop makes a monitor's
// keys only at start); a folder of a monitor not in the change keeps to the primary's picture, as for one
// picture on every monitor.
struct XfceMonitorFolder {
    std::string folder;
    std::size_t monitor = 0;
    friend bool operator==(const XfceMonitorFolder&, const XfceMonitorFolder&) = default;
};
std::vector<XfceMonitorFolder> XfceMonitorFolders(const std::vector<std::string>& properties,
                                                  const std::vector<std::string>& monitors);

// The wallpaper mode names of pcmanfm-qt (LXQt), pcmanfm (LXDE) and swaybg: they share the three older
// names and differ on fill.
const char* PcmanfmQtMode(WallpaperPlacement placement);
const char* PcmanfmMode(WallpaperPlacement placement);
const char* SwaybgMode(WallpaperPlacement placement);
// Whether the pcmanfm-qt that printed `versionOutput` (its --version) takes "zoom" over its bus: 1.4 and
// later; also when the output says nothing readable.
bool PcmanfmQtTakesZoom(std::string_view versionOutput);
// pcmanfm's command line that hands the running LXDE desktop the picture.
std::vector<std::string> PcmanfmArguments(const std::string& path, WallpaperPlacement placement);
// swaybg's command line that shows the picture on every output.
std::vector<std::string> SwaybgArguments(const std::string& path, WallpaperPlacement placement);
// An output's name and the picture it shows.
using SwaybgOutput = std::pair<std::string, std::string>;
// swaybg's command line that shows each output its own picture.
std::vector<std::string> SwaybgArguments(const std::vector<SwaybgOutput>& outputs,
                                         WallpaperPlacement placement);

}  // namespace drivane
