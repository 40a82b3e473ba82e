#pragma once

namespace drivane {

// Hands the converted wallpaper to the shell's Active Desktop when the "Change Active Desktop image" option
// is on (each call reads the option from the settings file itself).
class ActiveDesktop {
public:
    virtual ~ActiveDesktop() = default;
    // Whether this system has an Active Desktop at all; where it has none, the option is shown disabled and
    // both operations do nothing.
    virtual bool Available() const = 0;
    virtual void ActiveDesktopSetWallpaper() = 0;
    virtual void ActiveDesktopApplyChanges() = 0;
};

}  // namespace drivane
