#include "wallpaper/windows/WindowsDesktopWallpaper.h"

#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/WideText.h"
#include "wallpaper/windows/DesktopSettingsCalls.h"
#include "wallpaper/windows/SystemErrorText.h"

namespace drivane {

LSTATUS DesktopSettingsCalls::CreateKey(HKEY parent, const std::wstring& name, HKEY* key) {
    return RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           key, nullptr);
}

LSTATUS DesktopSettingsCalls::SetStringValue(HKEY key, const std::wstring& name, const std::wstring& data) {
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void DesktopSettingsCalls::CloseKey(HKEY key) {
    RegCloseKey(key);
}

BOOL DesktopSettingsCalls::SystemParameters(UINT action, UINT uiParam, void* pvParam, UINT flags) {
    return SystemParametersInfoW(action, uiParam, pvParam, flags);
}

namespace {

// Closes a key on every way out of a write.
class OpenKey {
public:
    OpenKey(DesktopSettingsCalls& calls, HKEY parent, const std::wstring& name) : calls_(calls) {
        if (calls_.CreateKey(parent, name, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
            throw ERegistryException("Failed to create key " + wide::Narrow(name));
        }
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey() { calls_.CloseKey(key_); }
    HKEY Handle() const { return key_; }

private:
    DesktopSettingsCalls& calls_;
    HKEY key_ = nullptr;
};

bool IsExistingFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

class WindowsDesktopWallpaper final : public DesktopWallpaper {
public:
    explicit WindowsDesktopWallpaper(std::shared_ptr<DesktopSettingsCalls> calls)
        : calls_(std::move(calls)) {}

    bool SetWallpaperFile(const std::string& path) override {
        if (!IsExistingFile(path) || !paths::HasExtension(path, ".bmp")) {
            return false;
        }
        Write(L"Wallpaper", wide::Widen(path));
        return true;
    }

    void SetWallpaperTile(bool tile) override {
        Write(L"TileWallpaper", tile ? L"1" : L"0");
        tile_ = tile;
    }

    // Like tiling and stretching before, the value is written on its own: with TileWallpaper "1" the shell
    // decides how the pair shows.
    void SetWallpaperStretch(bool stretch, StretchMode mode) override {
        Write(L"WallpaperStyle", wide::Widen(WallpaperStyleValue(stretch, mode)));
        stretch_ = stretch;
        mode_ = mode;
    }

    void SetMonitorWallpapers(std::vector<MonitorWallpaper> monitors) override {
        monitors_ = std::move(monitors);
    }

    bool RefreshDesktopWallpaper() override {
        // Each monitor its own picture where the shell places pictures monitor by monitor; it keeps them
        // itself. Elsewhere the primary's picture, stored in the registry, shows on every monitor.
        if (const std::vector<MonitorWallpaper> monitors = std::exchange(monitors_, {});
            monitors.size() > 1) {
            std::vector<MonitorPictureCall> pictures;
            for (const MonitorWallpaper& monitor : monitors) {
                const QRect& area = monitor.area;
                pictures.push_back(
                    {RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                     wide::Widen(monitor.bitmap)});
            }
            if (calls_->SetMonitorPictures(pictures, Position())) {
                failure_.Taken();
                return true;
            }
        }
        // No file name: the shell reads the three values as they stand in the registry. Without
        // SPIF_UPDATEINIFILE the values are not written again; SPIF_SENDWININICHANGE tells every
        // top-level window that the wallpaper changed.
        const bool taken =
            calls_->SystemParameters(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDWININICHANGE) != FALSE;
        const DWORD error = GetLastError();
        if (taken) {
            failure_.Taken();
        } else {
            failure_.Refused([error] {
                std::string reason = SystemErrorText(error);
                if (reason.empty()) {
                    reason = "the system did not take the picture";
                }
                return "Cannot show the wallpaper on this desktop (Windows): " + reason;
            });
        }
        return taken;
    }

    std::string TakeFailureReport() override { return failure_.Take(); }

private:
    // The shell's placement for the style last stored: tiling wins, as in the registry's values.
    DESKTOP_WALLPAPER_POSITION Position() const {
        if (tile_) {
            return DWPOS_TILE;
        }
        if (!stretch_) {
            return DWPOS_CENTER;
        }
        switch (mode_) {
            case StretchMode::Fill:
                return DWPOS_FILL;
            case StretchMode::Fit:
                return DWPOS_FIT;
            case StretchMode::Exactly:
                break;
        }
        return DWPOS_STRETCH;
    }

    // Each write opens HKEY_CURRENT_USER\Control Panel\desktop (creating what is missing), sets one value
    // and closes both keys again. Registry key names ignore case, so "desktop" is the user's existing
    // "Desktop" key.
    void Write(const std::wstring& name, const std::wstring& data) {
        const OpenKey controlPanel(*calls_, HKEY_CURRENT_USER, L"Control Panel");
        const OpenKey desktop(*calls_, controlPanel.Handle(), L"desktop");
        if (calls_->SetStringValue(desktop.Handle(), name, data) != ERROR_SUCCESS) {
            throw ERegistryException("Failed to set data for '" + wide::Narrow(name) + "'");
        }
    }

    std::shared_ptr<DesktopSettingsCalls> calls_;
    RefreshFailure failure_;
    bool tile_ = false;
    bool stretch_ = false;
    StretchMode mode_ = StretchMode::Exactly;
    std::vector<MonitorWallpaper> monitors_;  // for the next refresh only
};

}  // namespace

std::unique_ptr<DesktopWallpaper> MakeWindowsDesktopWallpaper() {
    return MakeWindowsDesktopWallpaper(std::make_shared<DesktopSettingsCalls>());
}

std::unique_ptr<DesktopWallpaper> MakeWindowsDesktopWallpaper(std::shared_ptr<DesktopSettingsCalls> calls) {
    return std::make_unique<WindowsDesktopWallpaper>(std::move(calls));
}

}  // namespace drivane
