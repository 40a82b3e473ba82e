#include "settings/SettingsCarryOver.h"

#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"

namespace drivane {

namespace {

bool HasByteOrderMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE");
}

}  // namespace

bool CarryOverOldSettings(const std::string& old, const std::string& current, unsigned ansiCodePage) {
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
    // Converted once, here: read as UTF-8, a folder such as "Fotos M\xFCller" would not be found.
    if (!HasByteOrderMark(text)) {
        text = codepage::ToUtf8(text, ansiCodePage);
    }
    return WriteFileAtomically(current, text);
}

}  // namespace drivane
