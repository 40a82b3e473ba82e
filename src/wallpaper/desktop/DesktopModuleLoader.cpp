#include "wallpaper/desktop/DesktopModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Errors.h"
#include "wallpaper/desktop/DesktopModule.h"
#include "wallpaper/desktop/StoredWallpaper.h"

namespace drivane {

namespace {

constexpr const char* kModuleName = "drivane-desktop.so";

class ModuleDesktopWallpaper final : public DesktopWallpaper {
public:
    explicit ModuleDesktopWallpaper(std::string modulePath) : modulePath_(std::move(modulePath)) {}

    // The values are only stored: no desktop is reached, so the module is not needed for them.
    bool SetWallpaperFile(const std::string& path) override { return stored_wallpaper::SetFile(path); }
    void SetWallpaperTile(bool tile) override { stored_wallpaper::SetTile(tile); }
    void SetWallpaperStretch(bool stretch, StretchMode mode) override {
        stored_wallpaper::SetStretch(stretch, mode);
    }
    // Start-up refreshes when it sets tile or stretch; with no picture stored yet there is nothing to show,
    // and the setter answers so without loading the module.
    bool RefreshDesktopWallpaper() override {
        return stored_wallpaper::Showable() && Setter().RefreshDesktopWallpaper();
    }
    void SetMonitorWallpapers(std::vector<MonitorWallpaper> monitors) override {
        Setter().SetMonitorWallpapers(std::move(monitors));
    }
    std::unique_ptr<convert::RowSink> GatherPictureRows(bool tile, bool stretch, StretchMode mode) override {
        return Setter().GatherPictureRows(tile, stretch, mode);
    }
    bool RefreshDesktopWallpaperFrom(convert::RowSink& gathered) override {
        return Setter().RefreshDesktopWallpaperFrom(gathered);
    }
    std::string TakeFailureReport() override {
        // Nothing to report from a setter that was never needed.
        return setter_ ? setter_->TakeFailureReport() : std::string();
    }

private:
    DesktopWallpaper& Setter() {
        if (!setter_) {
            // The module stays loaded for the rest of the run (never dlclose'd): what it set up on the
            // desktop (an X root pixmap kept after exit, a bus connection's threads) is its own.
            void* module = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                const char* reason = dlerror();
                throw Exception("Cannot load the desktop wallpaper setter " + modulePath_ + ": " +
                                (reason != nullptr ? reason : "unknown error"));
            }
            auto make =
                reinterpret_cast<MakeDesktopWallpaperEntry>(dlsym(module, kMakeDesktopWallpaperEntry));
            if (make == nullptr) {
                throw Exception("Cannot load the desktop wallpaper setter " + modulePath_ + ": no " +
                                kMakeDesktopWallpaperEntry);
            }
            setter_.reset(make());
        }
        return *setter_;
    }

    std::string modulePath_;
    std::unique_ptr<DesktopWallpaper> setter_;
};

}  // namespace

std::unique_ptr<DesktopWallpaper> MakeDesktopWallpaperFromModule(std::string modulePath) {
    return std::make_unique<ModuleDesktopWallpaper>(std::move(modulePath));
}

std::string DesktopModulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
    const std::filesystem::path besideProgram = folder / kModuleName;
    if (std::filesystem::exists(besideProgram, error)) {
        return besideProgram.string();
    }
    return (folder / DRIVANE_MODULE_DIR_FROM_PROGRAM / kModuleName).lexically_normal().string();
}

}  // namespace drivane
