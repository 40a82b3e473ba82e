// Start at login on Windows: the value "Drivane" under the user's Run key, which Explorer starts at logon.
#include <windows.h>

#include <string>
#include <utility>

#include "platform/Errors.h"
#include "platform/StartAtLogin.h"
#include "platform/WideText.h"

namespace drivane {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Task Manager's Startup page keeps its switch for each Run value: binary data whose first byte is
// odd while the entry is disabled there.
constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* kValueName = L"Drivane";

bool ValueExists(const wchar_t* key, DWORD types) {
    return RegGetValueW(HKEY_CURRENT_USER, key, kValueName, types, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

bool DisabledInTaskManager() {
    BYTE data[12] = {};
    DWORD size = sizeof data;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, kValueName, RRF_RT_REG_BINARY, nullptr, data, &size);
    return (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) && size > 0 && (data[0] & 1) != 0;
}

class RunKeyStartAtLogin final : public StartAtLogin {
public:
    explicit RunKeyStartAtLogin(std::string programPath) : programPath_(std::move(programPath)) {}

    bool IsEnabled() const override {
        // RegGetValueW takes REG_EXPAND_SZ only with RRF_NOEXPAND; without it the call itself fails.
        return ValueExists(kRunKey, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND) &&
               !DisabledInTaskManager();
    }

    void SetEnabled(bool enabled) override {
        if (enabled) {
            // Quoted: Explorer splits an unquoted command line at its first space.
            const std::wstring command = L"\"" + wide::Widen(programPath_) + L"\"";
            const LSTATUS status =
                RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, command.c_str(),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
            if (status != ERROR_SUCCESS) {
                throw Exception(
                    "Cannot set Drivane to start at logon: the registry refused the value Drivane under "
                    "HKEY_CURRENT_USER\\" +
                    wide::Narrow(kRunKey) + " (error " + std::to_string(status) + ")");
            }
        } else {
            const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName);
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
                throw Exception(
                    "Cannot stop Drivane starting at logon: the registry refused to remove the value "
                    "Drivane under HKEY_CURRENT_USER\\" +
                    wide::Narrow(kRunKey) + " (error " + std::to_string(status) + ")");
            }
        }
        // A switch left from Task Manager would otherwise overrule the user's new choice, or outlive it.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, kValueName);
    }

private:
    std::string programPath_;
};

}  // namespace

std::unique_ptr<StartAtLogin> MakeStartAtLogin(const std::string& programPath) {
    return std::make_unique<RunKeyStartAtLogin>(programPath);
}

}  // namespace drivane
