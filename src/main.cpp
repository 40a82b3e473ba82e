#include <QApplication>
#include <QScreen>

#include "app/Application.h"
#include "app/Version.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "settings/SettingsCarryOver.h"
#include "ui/Pictures.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"
#include "wallpaper/ActiveDesktopSetter.h"
#include "wallpaper/ComApartment.h"
#include "wallpaper/desktop/DesktopWallpaperFactory.h"
#include "wallpaper/desktop/LeftoverFiles.h"

int main(int argc, char** argv) {
    const drivane::ComApartment apartment;  // before anything of Qt's, as the shell objects ask
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drivane"));
    QApplication::setApplicationVersion(QStringLiteral(DRIVANE_VERSION));
    QApplication::setWindowIcon(drivane::pictures::ProgramIcon());
    // Closing the main window ends the program; closing the about box while the window sits in the tray
    // must not.
    QApplication::setQuitOnLastWindowClosed(false);
    drivane::Application().SetTitle(QStringLiteral("Drivane"));

    drivane::RemoveLeftoverFiles();
    drivane::CarryOverOldSettings(drivane::paths::OldSettingsFilePath(), drivane::paths::SettingsFilePath(),
                                  drivane::codepage::AnsiCodePage());
    drivane::SystemClock clock;
    const std::unique_ptr<drivane::DesktopWallpaper> desktop = drivane::MakeDesktopWallpaper();
    drivane::ActiveDesktopSetter activeDesktop;
    drivane::TForm1 form({clock, *desktop, activeDesktop});
    QObject::connect(&form, &drivane::TForm1::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    drivane::Application().SetMainWindow(&form);
    form.DoCreate();
    if (form.IsClosed()) {
        return 0;  // the countdown ended while start-up's error report was open
    }
    // The about box belongs to the window (deleted with it) and is made at its first opening.
    form.SetAboutBoxMaker([&form] { return new drivane::TAboutBox(&form); });

    // The window opens centred on the desktop, whatever start-up decided about minimising it afterwards.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        form.move(screen->availableGeometry().center() - form.rect().center());
    }
    form.show();
    return QApplication::exec();
}
