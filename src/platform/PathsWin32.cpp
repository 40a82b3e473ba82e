#include <shlobj.h>
#include <windows.h>

#include "platform/Paths.h"
#include "platform/WideText.h"

namespace drivane::paths {

namespace {

// The folder an environment variable names (as Windows sets APPDATA and LOCALAPPDATA for every user), else
// the known folder the system keeps for it.
std::string UserFolder(const wchar_t* variable, const KNOWNFOLDERID& known) {
    const DWORD length = GetEnvironmentVariableW(variable, nullptr, 0);
    if (length > 1) {
        std::wstring value(length, L'\0');
        value.resize(GetEnvironmentVariableW(variable, value.data(), length));
        return wide::Narrow(value);
    }
    PWSTR folder = nullptr;
    std::string result;
    if (SHGetKnownFolderPath(known, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
        result = wide::Narrow(folder);
    }
    CoTaskMemFree(folder);
    return result;
}

}  // namespace

// The root of drive C needs administrator rights on today's Windows, so Drivane's files live in the user's
// own application data folders: the settings roam with the user, the bitmap (made again at every change)
// stays on the machine.
std::string ConfigDirectory() {
    return Join(UserFolder(L"APPDATA", FOLDERID_RoamingAppData), "Drivane");
}

std::string SettingsFilePath() {
    return Join(ConfigDirectory(), "drivane.ini");
}

std::string ConvertedBitmapPath() {
    return Join(Join(UserFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData), "Drivane"), "drivane.bmp");
}

std::string PictureSizeCachePath() {
    return Join(Join(UserFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData), "Drivane"), "picture-sizes");
}

std::string OldSettingsFilePath() {
    return "c:\\drivane.ini";
}

// "C:\" (and "\" for the current drive's root); "C:" alone is the current folder of drive C, not a root.
bool IsRoot(const std::string& directory) {
    if (directory.size() == 1) {
        return IsSeparator(directory[0]);
    }
    return directory.size() == 3 && directory[1] == ':' && IsSeparator(directory[2]);
}

bool DirectoryExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(wide::SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace drivane::paths
