/*
 * Checks the start-at-login record through the registry values it leaves. Each test redirects the
 * user key first, then switches the record and looks at IsEnabled or at the values themselves,
 * with two helpers playing Task Manager's part.
 */
#include <gtest/gtest.h>

#include <string>

#include "RedirectedUserKey.h"
#include "platform/StartAtLogin.h"

namespace drivane::test {
namespace {

const std::wstring kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Task Manager's switch for the value: 12 bytes, the first 2 (on) or 3 (off).
void SetTaskManagerSwitch(BYTE first) {
    // The initialiser sets the first byte only; the other eleven become zero.
    const BYTE data[12] = {first};
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, kApprovedKey.c_str(), L"Drivane", REG_BINARY, data, sizeof data),
        ERROR_SUCCESS);
}

bool TaskManagerSwitchExists() {
    return RegGetValueW(HKEY_CURRENT_USER, kApprovedKey.c_str(), L"Drivane", RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

TEST(StartAtLoginWin32Test, TheRunValueStartsTheQuotedProgramAndGoesAway) {
    // Declared before the record, so the redirection is in place first and ends last.
    const RedirectedUserKey user;
    const auto record = MakeStartAtLogin("C:\\Program Files\\Drivane\\drivane.exe");
    EXPECT_FALSE(record->IsEnabled());
    record->SetEnabled(true);
    EXPECT_TRUE(record->IsEnabled());
    // The quotes keep the space in "Program Files" from splitting the command line.
    EXPECT_EQ(RedirectedUserKey::Read(kRunKey, L"Drivane"), L"\"C:\\Program Files\\Drivane\\drivane.exe\"");
    record->SetEnabled(false);
    EXPECT_FALSE(record->IsEnabled());
    EXPECT_EQ(RedirectedUserKey::Read(kRunKey, L"Drivane"), L"<missing>");
    record->SetEnabled(false);  // nothing left to remove is no error
}

TEST(StartAtLoginWin32Test, TaskManagersSwitchCountsAndTickingClearsIt) {
    const RedirectedUserKey user;
    const auto record = MakeStartAtLogin("C:\\Drivane\\drivane.exe");
    record->SetEnabled(true);
    SetTaskManagerSwitch(3);
    EXPECT_FALSE(record->IsEnabled());
    SetTaskManagerSwitch(2);
    EXPECT_TRUE(record->IsEnabled());
    // Switched off again, so that enabling has something to clear: the value must be gone, not set
    // to 2.
    SetTaskManagerSwitch(3);
    record->SetEnabled(true);
    EXPECT_TRUE(record->IsEnabled());
    EXPECT_FALSE(TaskManagerSwitchExists());
}

}  // namespace
}  // namespace drivane::test
