#include "wallpaper/ActiveDesktopSetter.h"

namespace drivane {

// Linux has no Active Desktop: no factory, so the option is shown disabled and does nothing.
ShellActiveDesktopFactory SystemShellActiveDesktop() {
    return {};
}

}  // namespace drivane
