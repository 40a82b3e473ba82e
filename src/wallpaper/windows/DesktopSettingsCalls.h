#pragma once

#include <windows.h>
// After windows.h: the shell's header needs its types.
#include <shobjidl.h>

#include <string>
#include <vector>

namespace drivane {

// A picture for the monitor at `area` (in physical pixels, as the shell gives monitors' rectangles).
struct MonitorPictureCall {
    RECT area;
    std::wstring bitmap;
};

// The Win32 calls behind the desktop wallpaper setter, one method each, so that tests can watch the
// system call and make a registry call fail. The default methods call the system.
class DesktopSettingsCalls {
public:
    virtual ~DesktopSettingsCalls() = default;
    // RegCreateKeyExW with KEY_ALL_ACCESS, non-volatile: opens the subkey, creating it when missing.
    virtual LSTATUS CreateKey(HKEY parent, const std::wstring& name, HKEY* key);
    // RegSetValueExW of a REG_SZ whose stored length counts the terminating zero.
    virtual LSTATUS SetStringValue(HKEY key, const std::wstring& name, const std::wstring& data);
    virtual void CloseKey(HKEY key);
    // SystemParametersInfoW.
    virtual BOOL SystemParameters(UINT action, UINT uiParam, void* pvParam, UINT flags);
    // The shell's IDesktopWallpaper (Windows 8 and later): each picture on the monitor at its area, all
    // placed at `position`. False, with nothing changed, when the system has no such object (Windows 7, Wine
    // 8) or a picture's monitor is not among the shell's (the monitors changed since the pictures were
    // picked).
    virtual bool SetMonitorPictures(const std::vector<MonitorPictureCall>& pictures,
                                    DESKTOP_WALLPAPER_POSITION position);
};

}  // namespace drivane
