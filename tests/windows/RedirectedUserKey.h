#pragma once

#include <windows.h>

#include <string>

namespace drivane::test {

// HKEY_CURRENT_USER, for this process, is a fresh key of its own (HKCU\\Software\\Drivane tests\\user <pid>)
// until the object is destroyed (RegOverridePredefKey), so no test writes the real user's desktop settings.
// The key is deleted at the end.
class RedirectedUserKey {
public:
    RedirectedUserKey();
    ~RedirectedUserKey();
    RedirectedUserKey(const RedirectedUserKey&) = delete;
    RedirectedUserKey& operator=(const RedirectedUserKey&) = delete;

    // The REG_SZ value under HKEY_CURRENT_USER\<subkey> (read through the redirection), or "<missing>".
    static std::wstring Read(const std::wstring& subkey, const std::wstring& name);
    // The stored size of that value in bytes, or 0 when missing.
    static DWORD StoredBytes(const std::wstring& subkey, const std::wstring& name);
    static bool KeyExists(const std::wstring& subkey);

private:
    std::wstring name_;
    HKEY key_ = nullptr;
};

}  // namespace drivane::test
