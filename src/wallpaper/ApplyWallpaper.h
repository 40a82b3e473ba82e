#pragma once

#include <QString>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "settings/DateTime.h"
#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/DesktopWallpaper.h"
#include "wallpaper/Monitors.h"

namespace drivane {

// What a change writes back to the main window.
class ApplyTarget {
public:
    virtual ~ApplyTarget() = default;
    virtual void SetImageLabels(const QString& current, const QString& previous) = 0;
    virtual void SetTimeLabel(const QString& text) = 0;
    virtual void SetLastChangeTime(TDateTime value) = 0;
};

struct ApplyServices {
    DesktopWallpaper& desktop;
    ActiveDesktop& activeDesktop;
    const Clock& clock;
};

// Makes the picture at `path` the wallpaper: records it as the current image (the old one becomes the
// previous image) in the settings file and on the labels, converts it into the converted wallpaper bitmap,
// hands that to the desktop with the tile and stretch options of the settings file, stamps the time of the
// change, and finally hands it to the Active Desktop step.
//
// A path that is not a picture of a type Drivane takes (PictureKinds.h) is refused before anything is
// written. The bitmap is
// converted beside the old one and replaces it only when complete, so a damaged picture leaves the
// previous wallpaper in place (the current-image keys and labels, written first, stay as written).
// When no desktop shows the picture, the change still completes and then ends with the error report
// ("Cannot show the wallpaper on this desktop ..."), once per run.
void ApplyWallpaper(const std::string& path, ApplyTarget& target, const ApplyServices& services);

struct MonitorPicture {
    Monitor monitor;
    std::string path;
};

// Makes each picture its monitor's wallpaper, the primary's first in `pictures`: each is converted into a
// bitmap of its own (the primary's into the converted wallpaper bitmap, the others' beside it,
// paths::MonitorBitmapPath), and the desktop gets them all with the placement of the settings file. The
// primary's picture is recorded and labelled as ApplyWallpaper records its one; the others are kept in
// [MONITORS] by monitor name, what they showed before in [PREVIOUSMONITORS]. A picture that cannot be used or
// converted leaves its monitor showing what it showed, is not recorded, and ends the change with the message
// ApplyWallpaper would give for it once the other monitors have theirs.
void ApplyMonitorWallpapers(const std::vector<MonitorPicture>& pictures, ApplyTarget& target,
                            const ApplyServices& services);

}  // namespace drivane
