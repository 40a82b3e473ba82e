#include "settings/SettingsCarryOver.h"

#include "platform/AtomicFile.h"
#include "platform/FileIo.h"

namespace drivane {

bool CarryOverOldSettings(const std::string& old, const std::string& current) {
    if (old.empty()) {
        return false;
    }
    bool missing = false;
    // Anything at the new place, even a file that cannot be read, is the user's and wins.
    if (fileio::StatusOfPath(current, &missing) || !missing) {
        return false;
    }
    // Only Windows has an old place, and its ReadWholeFile takes regular files alone (no folder, no device).
    std::string text;
    if (!ReadWholeFile(old, text)) {
        return false;
    }
    return WriteFileAtomically(current, text);
}

}  // namespace drivane
