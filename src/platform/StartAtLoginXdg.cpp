// Start at login on Linux: an autostart entry in the user's autostart folder, which desktop sessions read
// at login (freedesktop.org's autostart rules).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/AutostartEntry.h"
#include "platform/Errors.h"
#include "platform/StartAtLogin.h"
#include "platform/XdgDirectories.h"

namespace drivane {

namespace {

std::string EntryIn(const std::string& configFolder) {
    return configFolder + "/autostart/" + std::string(autostart::kFileName);
}

bool IsExecutable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::string Reason(int error) {
    return error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string();
}

class XdgStartAtLogin final : public StartAtLogin {
public:
    explicit XdgStartAtLogin(std::string programPath) : programPath_(std::move(programPath)) {}

    bool IsEnabled() const override {
        std::string text;
        // The user's entry, when there is one, stands for every system-wide entry of its name.
        if (ReadWholeFile(UserEntry(), text)) {
            return autostart::IsEntryEnabled(text, IsExecutable);
        }
        return SystemEntryEnabled();
    }

    void SetEnabled(bool enabled) override {
        const std::string entry = UserEntry();
        if (enabled || SystemEntryEnabled()) {
            errno = 0;
            if (!WriteFileAtomically(
                    entry, enabled ? autostart::EntryText(programPath_) : autostart::HiddenEntryText())) {
                throw Exception(std::string(enabled ? "Cannot set Drivane to start at login"
                                                    : "Cannot stop Drivane starting at login") +
                                ": unable to write to " + entry + Reason(errno));
            }
        } else if (::unlink(entry.c_str()) != 0 && errno != ENOENT) {
            throw Exception("Cannot stop Drivane starting at login: unable to remove " + entry +
                            Reason(errno));
        }
    }

private:
    static std::string UserEntry() { return EntryIn(xdg::ConfigHome()); }

    // The first system-wide entry of the name is the one a session reads.
    static bool SystemEntryEnabled() {
        for (const std::string& folder : xdg::ConfigDirs()) {
            std::string text;
            if (ReadWholeFile(EntryIn(folder), text)) {
                return autostart::IsEntryEnabled(text, IsExecutable);
            }
        }
        return false;
    }

    std::string programPath_;
};

}  // namespace

std::unique_ptr<StartAtLogin> MakeStartAtLogin(const std::string& programPath) {
    return std::make_unique<XdgStartAtLogin>(programPath);
}

}  // namespace drivane
