#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drivane {

class IniFile;

// The number a DIRECTORIES key name stands for: the decimal integer written by its characters from the
// fourth on, whatever the first three are. Throws EConvertError "'<rest>' is not a valid integer value"
// when those characters are not a decimal integer (only a hand-edited file has such a name).
int DirectoryNumberFromKeyName(std::string_view keyName);

// "DIR" followed by the number in decimal, without leading zeros: the name under which entry n is stored.
std::string DirectoryKeyName(int number);

// The number for a directory added now: above every DIR key the settings file holds at this moment and
// above `highestDirNumber` (what this run has handed out or seen), so that an entry whose key start-up never
// reached is not overwritten. Names whose number cannot be read are passed over. Throws when no number is
// left above the highest one in use.
int NextDirectoryNumber(IniFile& settings, int highestDirNumber);

// The number of the last DIRECTORIES key (listed in file order, read under its listed name) whose value
// equals `path` exactly; -1 when none does. Opens and releases the settings file itself. A matching key
// whose number cannot be read throws as DirectoryNumberFromKeyName does.
int FindDirectoryNumber(const std::string& settingsPath, const std::string& path);

// Fills the directory list at start-up from the DIRECTORIES key names listed earlier. Each name raises
// `highestDirNumber` to its number before its value is looked at; the path is read under the name formed
// again from the number (so DIR007 looks up DIR7); a path other than "N/A" whose directory exists is handed
// to `add` with its CHECKED mark. A name whose number cannot be read throws, leaving what was done so far.
void FillDirectoryList(IniFile& settings, const std::vector<std::string>& keyNames, int& highestDirNumber,
                       const std::function<void(const std::string& path, bool checked)>& add);

}  // namespace drivane
