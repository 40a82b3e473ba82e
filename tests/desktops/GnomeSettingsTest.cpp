// The GNOME backend against GSettings' real store, dconf, which writes through its service on the session
// bus (no GNOME Shell runs here to show the picture). Without the bus or the service a write would be lost
// with a warning on standard error; Drivane must say once that the picture cannot be shown.
#include "Desktops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>

#include "platform/AtomicFile.h"
#include "wallpaper/desktop/DesktopCommands.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

namespace drivane {
namespace {

using test::HeadlessDesktop;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kDconfService = "/usr/libexec/dconf-service";

class GnomeSettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::Installed("dbus-daemon") || !std::filesystem::exists(kDconfService)) {
            GTEST_SKIP() << "dbus-daemon or dconf-service is not installed (scripts/ensure-deps.sh test)";
        }
        session_ = std::make_unique<HeadlessDesktop>();
        session_->SetVariable("XDG_CURRENT_DESKTOP", "GNOME");
        const std::string bitmap = session_->Home() + "/a.bmp";
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(bitmap), "BMP"));
        ASSERT_TRUE(wallpaper_->SetWallpaperFile(bitmap));
    }

    void TearDown() override {
        // GSettings' dconf writes over GIO's shared session bus connection, which ends the process when the
        // bus goes away, as it does when the session ends here.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
    }

    // The report of a refresh that no desktop took, said once per run.
    std::string RefusedOnce() {
        EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
        std::string report = wallpaper_->TakeFailureReport();
        EXPECT_FALSE(wallpaper_->RefreshDesktopWallpaper());
        EXPECT_EQ(wallpaper_->TakeFailureReport(), "");
        return report;
    }

    // dconf's database of the session's user, where its service writes.
    std::string StoredSettings() const {
        std::string bytes;
        ReadWholeFile(session_->Home() + "/.config/dconf/user", bytes);
        return bytes;
    }

    std::unique_ptr<HeadlessDesktop> session_;
    std::unique_ptr<DesktopWallpaper> wallpaper_ = MakeLinuxDesktopWallpaper();
};

TEST_F(GnomeSettings, StoresThePictureThroughDconf) {
    ASSERT_TRUE(session_->StartBus()) << session_->Failure();
    EXPECT_TRUE(wallpaper_->RefreshDesktopWallpaper());
    EXPECT_EQ(wallpaper_->TakeFailureReport(), "");
    const std::string link = session_->Home() + "/.local/share/drivane/drivane-1.bmp";
    EXPECT_TRUE(std::filesystem::exists(link));
    EXPECT_TRUE(test::Eventually([&] { return StoredSettings().find(FileUrl(link)) != std::string::npos; }))
        << "dconf did not store " << FileUrl(link);
}

TEST_F(GnomeSettings, WithoutASessionBusSaysSo) {
    EXPECT_EQ(
        RefusedOnce(),
        "Cannot show the wallpaper on this desktop (gnome, from XDG_CURRENT_DESKTOP=GNOME): dconf cannot "
        "store the settings: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    EXPECT_EQ(StoredSettings(), "");
}

TEST_F(GnomeSettings, WithoutTheDconfServiceSaysSo) {
    ASSERT_TRUE(session_->StartBus(false)) << session_->Failure();
    const std::string report = RefusedOnce();
    EXPECT_THAT(report, StartsWith("Cannot show the wallpaper on this desktop (gnome, from "
                                   "XDG_CURRENT_DESKTOP=GNOME): dconf cannot store the settings: "));
    EXPECT_THAT(report, HasSubstr("ca.desrt.dconf"));
    EXPECT_EQ(StoredSettings(), "");
}

}  // namespace
}  // namespace drivane
