#pragma once

#include <functional>
#include <memory>
#include <string>

#include "wallpaper/ActiveDesktop.h"

namespace drivane {

// The shell object that takes the converted wallpaper as its own.
class ShellActiveDesktop {
public:
    virtual ~ShellActiveDesktop() = default;
    virtual void SetWallpaper(const std::string& path) = 0;
    virtual void ApplyChanges() = 0;
};

// Makes the shell object, or throws when the system has none.
using ShellActiveDesktopFactory = std::function<std::unique_ptr<ShellActiveDesktop>()>;

// On Linux there is no such shell object: making one fails as on a system without it.
std::unique_ptr<ShellActiveDesktop> CreateShellActiveDesktop();

// Hands the converted wallpaper to the shell when "Change Active Desktop image" is on. Each call reads the
// option from the settings file and does nothing at all when it is off.
class ActiveDesktopSetter final : public ActiveDesktop {
public:
    explicit ActiveDesktopSetter(ShellActiveDesktopFactory factory = CreateShellActiveDesktop);
    void ActiveDesktopSetWallpaper() override;
    void ActiveDesktopApplyChanges() override;

private:
    void Apply(bool setWallpaper);
    ShellActiveDesktopFactory factory_;
};

}  // namespace drivane
