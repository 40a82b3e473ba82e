// The settings backend's declarations are only there when asked for before GIO's first header.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "DesktopSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace drivane::test {

namespace {

// GIO chooses its settings backend, and GLib its user config folder, once per process at first use; both
// are fixed here, before any test runs.
class IsolatedSession : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        config_ = folder_.path().toStdString() + "/config";
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DRIVANE_DESKTOP",
                                 "SWAYSOCK", "HYPRLAND_INSTANCE_SIGNATURE", "DBUS_SESSION_BUS_ADDRESS"}) {
            unsetenv(name);
        }
        // Nor its session bus socket or the place of its wallpaper clients' pids.
        runtime_ = folder_.path().toStdString() + "/runtime";
        std::filesystem::create_directories(runtime_);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ASSERT_EQ(std::string(g_get_user_config_dir()), config_) << "GLib read its config folder too early";
        g_object_unref(g_settings_backend_get_default());
    }

    static inline std::string config_;
    std::string runtime_;

private:
    QTemporaryDir folder_;
};

[[maybe_unused]] const auto* const kSession = ::testing::AddGlobalTestEnvironment(new IsolatedSession);

}  // namespace

RemovedAtEnd::~RemovedAtEnd() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

const std::string& GSettingsConfigFolder() {
    return IsolatedSession::config_;
}

void SaveBitmap(const QImage& picture, const std::string& path) {
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP")) << path;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

}  // namespace drivane::test
