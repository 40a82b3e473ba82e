#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "wallpaper/DesktopWallpaper.h"

namespace drivane {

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
};

// The desktop wallpaper setter on Windows: the three values under HKEY_CURRENT_USER\Control Panel\desktop,
// then SystemParametersInfo(SPI_SETDESKWALLPAPER) so that the shell redraws the desktop from them and
// tells the other top-level windows.
std::unique_ptr<DesktopWallpaper> MakeWindowsDesktopWallpaper(
    std::shared_ptr<DesktopSettingsCalls> calls = std::make_shared<DesktopSettingsCalls>());

}  // namespace drivane
