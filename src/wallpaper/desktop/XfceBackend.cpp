#include "wallpaper/desktop/DesktopBus.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string_view>

#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/DesktopCommands.h"

namespace drivane {

namespace {

constexpr const char* kXfconf = "org.xfce.Xfconf";
constexpr const char* kXfconfPath = "/org/xfce/Xfconf";
constexpr const char* kChannel = "xfce4-desktop";
constexpr const char* kXfdesktop = "org.xfce.xfdesktop";
constexpr std::string_view kScreenFolder = "/backdrop/screen0/monitor";
constexpr std::string_view kLastImage = "last-image";
constexpr std::string_view kImageStyle = "image-style";
constexpr int kTimeoutMs = 5000;

// A monitor's name as xfdesktop puts it into its keys: white space removed.
std::string XfceKeyName(std::string name) {
    name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               name.end());
    return name;
}

// The connector names of the connected RandR outputs (xfdesktop's monitor names).
std::vector<std::string> MonitorNames() {
    std::vector<std::string> names;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return names;
    }
    if (XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display))) {
        for (int i = 0; i < resources->noutput; ++i) {
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
            if (output == nullptr) {
                continue;
            }
            if (output->connection == RR_Connected && output->crtc != 0) {
                names.push_back(
                    XfceKeyName(std::string(output->name, static_cast<std::size_t>(output->nameLen))));
            }
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return names;
}

// The monitor's name in a ".../monitor<NAME>/workspace<N>/" folder.
std::string_view XfceFolderMonitor(std::string_view folder) {
    folder.remove_prefix(kScreenFolder.size());
    return folder.substr(0, folder.find("/workspace"));
}

// XFCE: xfdesktop draws the desktop and follows the xfce4-desktop channel of xfconf, one picture per
// monitor and workspace (xfdesktop's doc/README.xfconf). xfconfd stores what it is given and reports
// errors; xfdesktop itself must be running for the screen to change.
class XfceBackend final : public DesktopBackend {
    // Each folder's image-style key with its value, as xfconfd gave them before the change.
    using Styles = std::map<std::string, std::int32_t>;

public:
    std::string_view Name() const override { return "xfce"; }

    Detection DetectedBy(const SessionEnvironment& environment) const override {
        if (environment.NamesDesktop("XFCE")) {
            return Detection::DesktopName;
        }
        if (environment.DrawnBy("xfdesktop")) {
            return Detection::DesktopWindow;
        }
        // xfconfd alone is not a desktop: it is started on demand by any XFCE program.
        return environment.OwnsBusName(kXfconf) && environment.OwnsBusName(kXfdesktop) ? Detection::BusName
                                                                                       : Detection::NotFound;
    }

    bool Apply(WallpaperRequest& request) override {
        // The change's link is made only for a desktop that can take it (see WallpaperRequest::Conclude).
        const std::optional<SessionBus> bus = BusWithService(request, kXfdesktop, "xfdesktop");
        if (!bus) {
            return false;
        }
        const BusReply all =
            bus->Call(kXfconf, kXfconfPath, kXfconf, "GetAllProperties",
                      g_variant_new("(ss)", kChannel, "/backdrop"), G_VARIANT_TYPE("(a{sv})"), kTimeoutMs);
        std::vector<std::string> properties;
        Styles styles;
        if (all) {
            GVariantIter* iter = nullptr;
            g_variant_get(all.value.get(), "(a{sv})", &iter);
            const gchar* key = nullptr;
            GVariant* value = nullptr;
            while (g_variant_iter_loop(iter, "{&sv}", &key, &value)) {
                properties.emplace_back(key);
                if (std::string_view(key).ends_with(kImageStyle) &&
                    g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
                    styles.emplace(key, g_variant_get_int32(value));
                }
            }
            g_variant_iter_free(iter);
        }
        // A channel with no property yet answers with an error; the monitors' keys are then made.
        if (!request.Monitors().empty()) {
            return ApplyPerMonitor(*bus, request, properties, styles);
        }
        const std::vector<std::string> folders = XfceBackdropFolders(properties, MonitorNames());
        if (folders.empty()) {
            request.Refuse("no monitor found for xfdesktop's settings");
            return false;
        }
        const std::string& path = request.ChangingPath();
        if (!PathIsUtf8For(request, path, "xfconf")) {
            return false;
        }
        std::string error;
        for (const std::string& folder : folders) {
            if (!SetBackdrop(*bus, folder, path, request.Placement(), styles, error)) {
                request.Refuse("xfconf: " + error);
                return false;
            }
        }
        return true;
    }

private:
    // Each monitor's own picture into its own keys; xfdesktop names a monitor by its RandR output, as the
    // change does.
    static bool ApplyPerMonitor(const SessionBus& bus, WallpaperRequest& request,
                                const std::vector<std::string>& properties, const Styles& styles) {
        std::vector<std::string> names;
        for (const MonitorWallpaper& monitor : request.Monitors()) {
            names.push_back(monitor.name);
        }
        std::string error;
        for (const XfceMonitorFolder& target : XfceMonitorFolders(properties, names)) {
            const std::string& path = request.MonitorChangingPath(target.monitor);
            if (!PathIsUtf8For(request, path, "xfconf")) {
                return false;
            }
            if (!SetBackdrop(bus, target.folder, path, request.Placement(), styles, error)) {
                request.Refuse("xfconf: " + error);
                return false;
            }
        }
        return true;
    }

    static bool SetBackdrop(const SessionBus& bus, const std::string& folder, const std::string& path,
                            WallpaperPlacement placement, const Styles& styles, std::string& error) {
        // xfdesktop loads the picture again on each change of either key, and xfdesktop 4.18 sometimes
        // crashes when a load cancels the one before it (seen on a loaded machine): the style is set only
        // when it differs, so that a change in the same placement is one load. When it differs it goes
        // first, so that the new picture comes up in its own placement.
        const std::string styleKey = folder + std::string(kImageStyle);
        const int style = XfceImageStyle(placement);
        const auto current = styles.find(styleKey);
        const bool sameStyle = current != styles.end() && current->second == style;
        return (sameStyle || Set(bus, styleKey, g_variant_new_int32(style), error)) &&
               Set(bus, folder + std::string(kLastImage), g_variant_new_string(path.c_str()), error);
    }

    static bool Set(const SessionBus& bus, const std::string& property, GVariant* value, std::string& error) {
        const BusReply reply =
            bus.Call(kXfconf, kXfconfPath, kXfconf, "SetProperty",
                     g_variant_new("(ssv)", kChannel, property.c_str(), value), nullptr, kTimeoutMs);
        if (!reply) {
            error = reply.error;
        }
        return static_cast<bool>(reply);
    }
};

}  // namespace

int XfceImageStyle(WallpaperPlacement placement) {
    // xfdesktop's common/xfdesktop-common.h: 1 centered, 2 tiled, 3 stretched, 4 scaled, 5 zoomed.
    switch (placement) {
        case WallpaperPlacement::Tile:
            return 2;
        case WallpaperPlacement::Stretch:
            return 3;
        case WallpaperPlacement::Fill:
            return 5;
        case WallpaperPlacement::Fit:
            return 4;
        case WallpaperPlacement::Centre:
            break;
    }
    return 1;
}

std::vector<std::string> XfceBackdropFolders(const std::vector<std::string>& properties,
                                             const std::vector<std::string>& monitors) {
    std::vector<std::string> folders;
    for (const std::string& property : properties) {
        const std::string_view name = property;
        // The key itself, not a longer name ending in it ("…/my-last-image").
        const bool lastImage = name.ends_with(kLastImage) && name.size() > kLastImage.size() &&
                               name[name.size() - kLastImage.size() - 1] == '/';
        if (name.starts_with(kScreenFolder) && lastImage &&
            name.find("/workspace", kScreenFolder.size()) != std::string_view::npos) {
            folders.emplace_back(name.substr(0, name.size() - kLastImage.size()));
        }
    }
    if (folders.empty()) {
        for (const std::string& monitor : monitors) {
            folders.push_back(std::string(kScreenFolder) + monitor + "/workspace0/");
        }
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

std::vector<XfceMonitorFolder> XfceMonitorFolders(const std::vector<std::string>& properties,
                                                  const std::vector<std::string>& monitors) {
    std::vector<std::string> names;
    for (const std::string& monitor : monitors) {
        names.push_back(XfceKeyName(monitor));
    }
    std::vector<XfceMonitorFolder> targets;
    std::vector<bool> found(names.size(), false);
    for (std::string& folder : XfceBackdropFolders(properties, {})) {
        const auto own = std::find(names.begin(), names.end(), XfceFolderMonitor(folder));
        const auto index = own == names.end() ? 0 : static_cast<std::size_t>(own - names.begin());
        if (own != names.end()) {
            found[index] = true;
        }
        targets.push_back({std::move(folder), index});
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (!found[index] && !names[index].empty()) {
            targets.push_back({std::string(kScreenFolder) + names[index] + "/workspace0/", index});
        }
    }
    return targets;
}

std::unique_ptr<DesktopBackend> MakeXfceBackend() {
    return std::make_unique<XfceBackend>();
}

}  // namespace drivane
