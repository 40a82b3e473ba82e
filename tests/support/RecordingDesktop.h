#pragma once

#include <string>
#include <utility>
#include <vector>

#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/DesktopWallpaper.h"

namespace drivane::test {

// Stands in for the desktop and the Active Desktop step, recording what a change asks of them, in order.
class RecordingDesktop : public DesktopWallpaper, public ActiveDesktop {
public:
    bool SetWallpaperFile(const std::string& path) override {
        calls.push_back("file " + path);
        return true;
    }
    void SetWallpaperTile(bool tile) override { calls.push_back(tile ? "tile 1" : "tile 0"); }
    // "stretch 1" for an exact stretch, "stretch 1 fill" or "stretch 1 fit" for the others; the mode of a
    // style that does not stretch shows nowhere, so it is not recorded.
    void SetWallpaperStretch(bool stretch, StretchMode mode) override {
        const char* how = mode == StretchMode::Fill ? " fill" : mode == StretchMode::Fit ? " fit" : "";
        calls.push_back(stretch ? std::string("stretch 1") + how : "stretch 0");
    }
    bool RefreshDesktopWallpaper() override {
        calls.push_back("refresh");
        return true;
    }
    // "monitors" and each monitor's name and bitmap, space-separated.
    void SetMonitorWallpapers(std::vector<MonitorWallpaper> given) override {
        std::string call = "monitors";
        for (const MonitorWallpaper& monitor : given) {
            call += " " + monitor.name + " " + monitor.bitmap;
        }
        calls.push_back(call);
        monitors = std::move(given);
    }
    std::string TakeFailureReport() override { return std::exchange(failure, {}); }
    bool Available() const override { return activeDesktopAvailable; }
    void ActiveDesktopSetWallpaper() override { calls.push_back("active set"); }
    void ActiveDesktopApplyChanges() override { calls.push_back("active apply"); }
    std::vector<std::string> calls;
    std::vector<MonitorWallpaper> monitors;  // as the last change gave them
    std::string failure;                     // what the next TakeFailureReport hands out
    bool activeDesktopAvailable = true;
};

}  // namespace drivane::test
