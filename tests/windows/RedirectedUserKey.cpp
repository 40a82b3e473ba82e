#include "RedirectedUserKey.h"

#include <gtest/gtest.h>

namespace drivane::test {

namespace {

// The real user key, opened before any redirection and kept only to make and remove the stand-in.
HKEY RealUserKey() {
    static HKEY key = [] {
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
        return opened;
    }();
    return key;
}

}  // namespace

RedirectedUserKey::RedirectedUserKey()
    : name_(L"Software\\Drivane tests\\user " + std::to_wstring(GetCurrentProcessId())) {
    const HKEY real = RealUserKey();
    // Not volatile: the setter creates ordinary keys, which a volatile key cannot hold. A stand-in left by a
    // test that died is replaced here.
    RegDeleteTreeW(real, name_.c_str());
    EXPECT_EQ(RegCreateKeyExW(real, name_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, key_), ERROR_SUCCESS);
}

RedirectedUserKey::~RedirectedUserKey() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeW(RealUserKey(), name_.c_str());
    RegDeleteKeyW(RealUserKey(), L"Software\\Drivane tests");  // only when no other test's key is left
}

std::wstring RedirectedUserKey::Read(const std::wstring& subkey, const std::wstring& name) {
    wchar_t buffer[1024] = {};
    DWORD bytes = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                     &bytes) != ERROR_SUCCESS) {
        return L"<missing>";
    }
    return buffer;
}

DWORD RedirectedUserKey::StoredBytes(const std::wstring& subkey, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? bytes : 0;
}

bool RedirectedUserKey::KeyExists(const std::wstring& subkey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

}  // namespace drivane::test
