#pragma once

#include <QRect>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "wallpaper/StretchMode.h"
#include "wallpaper/convert/RowSink.h"

namespace drivane {

// A monitor's own converted picture, for a change that gives each monitor a picture of its own.
struct MonitorWallpaper {
    std::string name;    // the monitor's name (Monitors.h)
    QRect area;          // where it sits on the desktop, in device pixels
    std::string bitmap;  // its converted bitmap
};

// The desktop wallpaper setter: keeps the wallpaper file, tiling and style in the per-user store and asks
// the running desktop to apply them. Callers write the values that changed, then refresh once.
class DesktopWallpaper {
public:
    virtual ~DesktopWallpaper() = default;
    // Stores the path when it names an existing .bmp file; false (nothing stored) otherwise.
    virtual bool SetWallpaperFile(const std::string& path) = 0;
    virtual void SetWallpaperTile(bool tile) = 0;
    // Stores the style: `mode` says how a stretched wallpaper is stretched and matters only with `stretch`.
    virtual void SetWallpaperStretch(bool stretch, StretchMode mode) = 0;
    // Applies the stored values to the running desktop; whether any desktop took them.
    virtual bool RefreshDesktopWallpaper() = 0;

    // Each monitor's own picture, primary first, for the next refresh only; the stored wallpaper file is the
    // primary's and is what desktops that show one picture on every monitor take. Without this call (or
    // with no monitors) the refresh shows the stored file alone, as always.
    virtual void SetMonitorWallpapers(std::vector<MonitorWallpaper> monitors) { (void)monitors; }

    // For a desktop that draws the picture itself: before a change converts its picture, what takes the
    // rows the converter stores, for a change that will store `tile`, `stretch` and `mode` (a sink that wants
    // no rows when no desktop running draws it). Null when the setter has nothing to carry to the refresh.
    virtual std::unique_ptr<convert::RowSink> GatherPictureRows(bool tile, bool stretch, StretchMode mode) {
        (void)tile;
        (void)stretch;
        (void)mode;
        return nullptr;
    }
    // The refresh that ends such a change, once the conversion completed and its values are stored: a
    // desktop that gathered the rows shows what it drew from them instead of reading the bitmap back.
    virtual bool RefreshDesktopWallpaperFrom(convert::RowSink& gathered) {
        (void)gathered;
        return RefreshDesktopWallpaper();
    }
    // After a refresh that no desktop took: "Cannot show the wallpaper on this desktop (...): ...", handed
    // out once per run. Empty when the last refresh was taken or the failure was reported already.
    virtual std::string TakeFailureReport() { return {}; }
};

// The failure of the last refresh until it is reported. Once reported, a run keeps quiet about refreshes
// that fail: a timed change would otherwise repeat the report at every change.
class RefreshFailure {
public:
    void Taken() { failure_.clear(); }
    // `message` is made only when the failure will still be reported.
    template <typename MakeMessage>
    void Refused(MakeMessage&& message) {
        if (!reported_) {
            failure_ = message();
        }
    }
    // The message, once; empty when the last refresh was taken or the failure was reported already.
    std::string Take() {
        if (failure_.empty()) {
            return {};
        }
        reported_ = true;
        return std::exchange(failure_, {});
    }

private:
    std::string failure_;
    bool reported_ = false;
};

// Ends a change that no desktop showed with the error report: called after the change's other steps, so
// the bitmap, the settings and the labels are written all the same.
inline void ReportDesktopFailure(DesktopWallpaper& desktop) {
    if (std::string failure = desktop.TakeFailureReport(); !failure.empty()) {
        throw Exception(failure);
    }
}

}  // namespace drivane
