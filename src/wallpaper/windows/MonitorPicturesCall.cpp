/*
 * Gives each monitor its own picture through the shell's COM object, which needs COM initialised
 * on the calling thread. The monitors' rectangles are read first and matched to the requested
 * areas, giving pairs of device path and bitmap. Then the common position is set, and the pictures
 * follow one by one. A picture without a matching monitor ends the call before the first setter.
 */
#include <objbase.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "wallpaper/windows/DesktopSettingsCalls.h"

namespace drivane {

namespace {

struct ReleaseInterface {
    void operator()(IUnknown* object) const { object->Release(); }
};

// All four edges must agree exactly. Right and bottom are exclusive, as in Win32 rectangles: a
// 640x480 monitor at x 640 is {640, 0, 1280, 480}, and a right edge of 1279 would match nothing.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The shell's monitors that show a desktop now, by device path, with their rectangles.
std::vector<std::pair<std::wstring, RECT>> AttachedMonitors(IDesktopWallpaper& wallpaper) {
    std::vector<std::pair<std::wstring, RECT>> monitors;
    UINT count = 0;
    if (FAILED(wallpaper.GetMonitorDevicePathCount(&count))) {
        return monitors;
    }
    for (UINT i = 0; i < count; ++i) {
        LPWSTR id = nullptr;
        if (FAILED(wallpaper.GetMonitorDevicePathAt(i, &id)) || id == nullptr) {
            continue;
        }
        RECT area{};
        // A monitor the shell remembers but that is not attached has no rectangle.
        if (SUCCEEDED(wallpaper.GetMonitorRECT(id, &area))) {
            monitors.emplace_back(id, area);
        }
        // The path string belongs to this code once handed out. The list holds its own copy by
        // now, so the string is freed whether or not the rectangle could be read.
        CoTaskMemFree(id);
    }
    return monitors;
}

}  // namespace

bool DesktopSettingsCalls::SetMonitorPictures(const std::vector<MonitorPictureCall>& pictures,
                                              DESKTOP_WALLPAPER_POSITION position) {
    IDesktopWallpaper* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_IDesktopWallpaper,
                                reinterpret_cast<void**>(&created))) ||
        created == nullptr) {
        return false;
    }
    const std::unique_ptr<IDesktopWallpaper, ReleaseInterface> wallpaper(created);
    const std::vector<std::pair<std::wstring, RECT>> monitors = AttachedMonitors(*wallpaper);
    // Every monitor is found before anything changes: a set is shown whole or not at all.
    std::vector<std::pair<std::wstring, std::wstring>> assignments;
    for (const MonitorPictureCall& picture : pictures) {
        const auto monitor = std::find_if(monitors.begin(), monitors.end(), [&](const auto& candidate) {
            return SameRect(candidate.second, picture.area);
        });
        if (monitor == monitors.end()) {
            return false;
        }
        assignments.emplace_back(monitor->first, picture.bitmap);
    }
    if (FAILED(wallpaper->SetPosition(position))) {
        return false;
    }
    for (const auto& [monitor, bitmap] : assignments) {
        if (FAILED(wallpaper->SetWallpaper(monitor.c_str(), bitmap.c_str()))) {
            return false;
        }
    }
    return true;
}

}  // namespace drivane
