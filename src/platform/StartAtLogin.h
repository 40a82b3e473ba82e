#pragma once

#include <memory>
#include <string>

namespace drivane {

// Whether the system starts Drivane when the user logs in. The system's own record is the only copy (an
// autostart entry on Linux, the Run key on Windows), so a user who removes it by hand is never contradicted.
class StartAtLogin {
public:
    virtual ~StartAtLogin() = default;
    // What the record says now; a record the system would not act on counts as off.
    virtual bool IsEnabled() const = 0;
    // Writes or removes the record. Throws Exception, with a message for the user, when it cannot.
    virtual void SetEnabled(bool enabled) = 0;
};

// The system's record, starting the program at `programPath` (an absolute path).
std::unique_ptr<StartAtLogin> MakeStartAtLogin(const std::string& programPath);

}  // namespace drivane
