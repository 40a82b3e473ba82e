#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/InstanceAddress.h"
#include "app/SingleInstance.h"
#include "app/StartCommands.h"
#include "app/Version.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/StartAtLogin.h"
#include "settings/SettingsCarryOver.h"
#include "ui/Pictures.h"
#include "ui/TAboutBox.h"
#include "ui/TForm1.h"
#include "wallpaper/ActiveDesktopSetter.h"
#include "wallpaper/ComApartment.h"
#include "wallpaper/desktop/DesktopWallpaperFactory.h"
#include "wallpaper/desktop/LeftoverFiles.h"

int main(int argc, char** argv) {
    // Read before anything else, so that --help and --version need no display.
    const drivane::CommandLine commandLine = drivane::ReadCommandLine(argc, argv);
    if (commandLine.finished) {
        return drivane::FinishCommandLine(commandLine);
    }
    // Only the running copy touches the settings, the bitmap and the desktop: a later start hands over
    // before it connects to the display.
    drivane::SingleInstance instance(drivane::SessionInstanceAddress());
    if (const std::optional<int> status = drivane::ClaimOrHandOver(instance, commandLine.command)) {
        return *status;
    }
    const drivane::ComApartment apartment;  // before Qt's application object, as the shell objects ask
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drivane"));
    QApplication::setApplicationVersion(QStringLiteral(DRIVANE_VERSION));
    QApplication::setWindowIcon(drivane::pictures::ProgramIcon());
    // Closing the main window ends the program; closing the about box while the window sits in the tray
    // must not.
    QApplication::setQuitOnLastWindowClosed(false);
    drivane::Application().SetTitle(QStringLiteral("Drivane"));

    drivane::ListenForLaterStarts(instance);

    drivane::RemoveLeftoverFiles();
    drivane::CarryOverOldSettings(drivane::paths::OldSettingsFilePath(), drivane::paths::SettingsFilePath(),
                                  drivane::codepage::AnsiCodePage());
    drivane::SystemClock clock;
    const std::unique_ptr<drivane::DesktopWallpaper> desktop = drivane::MakeDesktopWallpaper();
    drivane::ActiveDesktopSetter activeDesktop;
    if (commandLine.command == drivane::Command::Change) {
        return drivane::ChangeOnceFromCommandLine({*desktop, activeDesktop, clock});
    }
    const std::unique_ptr<drivane::StartAtLogin> startAtLogin =
        drivane::MakeStartAtLogin(QCoreApplication::applicationFilePath().toStdString());
    drivane::TForm1 form({clock, *desktop, activeDesktop, *startAtLogin});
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
    // Later starts reach the window once start-up is done, after its activation (queued by the show).
    QObject::connect(&instance, &drivane::SingleInstance::Commanded, &form, &drivane::TForm1::CarryOut);
    QTimer::singleShot(0, &instance, &drivane::SingleInstance::Serve);
    return QApplication::exec();
}
