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

// Makes the shell object, or throws (such as "Class not registered") when it cannot be made.
using ShellActiveDesktopFactory = std::function<std::unique_ptr<ShellActiveDesktop>()>;

// How this system makes its shell object (one file per system: NoActiveDesktop.cpp where there is none,
// windows/WindowsActiveDesktop.cpp on Windows); empty where the system has no Active Desktop (Linux).
ShellActiveDesktopFactory SystemShellActiveDesktop();

// Hands the converted wallpaper to the shell when "Change Active Desktop image" is on. Each call reads the
// option from the settings file and does nothing at all when it is off, or when there is no factory (the
// system has no Active Desktop: a stored option from another system must not fail every start).
class ActiveDesktopSetter final : public ActiveDesktop {
public:
    explicit ActiveDesktopSetter(ShellActiveDesktopFactory factory = SystemShellActiveDesktop());
    bool Available() const override { return static_cast<bool>(factory_); }
    void ActiveDesktopSetWallpaper() override;
    void ActiveDesktopApplyChanges() override;

private:
    void Apply(bool setWallpaper);
    ShellActiveDesktopFactory factory_;
};

}  // namespace drivane
