/*
 * Converts between settings key names and directory numbers, chooses a number for a new entry, and
 * finds entries by path. The number links these steps: filling the list raises the caller's
 * highest number, which can then be passed in when choosing the next one. Key names are read
 * leniently, from the fourth character on, but written in one fixed form.
 */
#include "library/DirectoryNumbers.h"

#include <algorithm>
#include <limits>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/IntegerText.h"
#include "settings/SettingsKeys.h"

namespace drivane {

int DirectoryNumberFromKeyName(std::string_view keyName) {
    const std::string_view digits = keyName.size() > 3 ? keyName.substr(3) : std::string_view{};
    if (const auto number = ParseDecimalInteger(digits)) {
        return *number;
    }
    throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
}

std::string DirectoryKeyName(int number) {
    return std::string(keys::kDirPrefix) + std::to_string(number);
}

int NextDirectoryNumber(IniFile& settings, int highestDirNumber) {
    std::vector<std::string> names;
    settings.ReadSection(keys::kDirectories, names);
    long long highest = highestDirNumber;
    for (const std::string& name : names) {
        // Clamping the offset keeps substr from throwing on names shorter than three characters.
        // With 4 passed in and keys DIR2 and DIR7, the result is 8.
        const std::string_view digits = std::string_view(name).substr(std::min<std::size_t>(name.size(), 3));
        if (const auto number = ParseDecimalInteger(digits)) {
            highest = std::max<long long>(highest, *number);
        }
    }
    // Must come before the cast below, since one more than the largest int does not fit the return
    // type.
    if (highest >= std::numeric_limits<int>::max()) {
        throw Exception(
            "No directory can be added: the settings file already uses the highest directory number");
    }
    return static_cast<int>(highest + 1);
}

int FindDirectoryNumber(const std::string& settingsPath, const std::string& path) {
    IniFile settings(settingsPath);
    std::vector<std::string> names;
    settings.ReadSection(keys::kDirectories, names);
    int number = -1;
    for (const std::string& name : names) {
        if (settings.ReadString(keys::kDirectories, name, keys::kNoDirectory) == path) {
            // The loop goes on after a match, so a later duplicate replaces an earlier one.
            number = DirectoryNumberFromKeyName(name);
        }
    }
    return number;
}

void FillDirectoryList(IniFile& settings, const std::vector<std::string>& keyNames, int& highestDirNumber,
                       const std::function<void(const std::string& path, bool checked)>& add) {
    for (const std::string& name : keyNames) {
        const int number = DirectoryNumberFromKeyName(name);
        // Entries whose directory is missing count too, which keeps their numbers from being
        // handed out again.
        if (number > highestDirNumber) {
            highestDirNumber = number;
        }
        const std::string key = DirectoryKeyName(number);
        const std::string path = settings.ReadString(keys::kDirectories, key, keys::kNoDirectory);
        if (path != keys::kNoDirectory && paths::DirectoryExists(path)) {
            add(path, settings.ReadBool(keys::kChecked, key, false));
        }
    }
}

}  // namespace drivane
