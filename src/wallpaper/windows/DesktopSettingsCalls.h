#pragma once

#include <windows.h>

#include <string>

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

}  // namespace drivane
