// The commands a later start of Drivane hands to the running one: the same roads as the tray menu and the
// tray icon's click.
#include <QAction>

#include "app/ErrorReport.h"
#include "tray/NotifyIcon.h"
#include "ui/TForm1.h"

namespace drivane {

void TForm1::CarryOut(Command command) {
    if (closed_) {
        return;
    }
    switch (command) {
        case Command::Start:
        case Command::Show:
            Guarded([this] { BringToFront(); });
            break;
        case Command::Change:
            // As the tray menu's Change Wallpaper, which is disabled (and so does nothing) while a change
            // runs.
            ChangeWallpaper1->trigger();
            break;
        case Command::Quit:
            // As the tray menu's Close Drivane.
            N1->trigger();
            break;
    }
}

void TForm1::BringToFront() {
    if (isHidden() || isMinimized()) {
        // The tray icon's left click: shows the window from the tray or from minimised, which the window
        // sees as a restore.
        NotifyIcon1->RestoreFromTray();
    } else {
        raise();
        activateWindow();
    }
    // A restore the window system did not report is a restore all the same: the countdown ends for good.
    FormResize();
}

}  // namespace drivane
