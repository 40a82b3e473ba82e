#include "wallpaper/desktop/DesktopBus.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cctype>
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
constexpr int kTimeoutMs = 5000;

// The connector names of the connected RandR outputs (xfdesktop's monitor names), with white space removed
// as xfdesktop does.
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
                std::string name(output->name, static_cast<std::size_t>(output->nameLen));
                name.erase(std::remove_if(name.begin(), name.end(),
                                          [](unsigned char c) { return std::isspace(c) != 0; }),
                           name.end());
                names.push_back(name);
            }
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return names;
}

// XFCE: xfdesktop draws the desktop and follows the xfce4-desktop channel of xfconf, one picture per
// monitor and workspace (xfdesktop's doc/README.xfconf). xfconfd stores what it is given and reports
// errors; xfdesktop itself must be running for the screen to change.
class XfceBackend final : public DesktopBackend {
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
        const std::string& path = request.ChangingPath();
        if (!PathIsUtf8For(request, path, "xfconf")) {
            return false;
        }
        const BusReply all =
            bus->Call(kXfconf, kXfconfPath, kXfconf, "GetAllProperties",
                      g_variant_new("(ss)", kChannel, "/backdrop"), G_VARIANT_TYPE("(a{sv})"), kTimeoutMs);
        std::vector<std::string> properties;
        if (all) {
            GVariantIter* iter = nullptr;
            g_variant_get(all.value.get(), "(a{sv})", &iter);
            const gchar* key = nullptr;
            GVariant* value = nullptr;
            while (g_variant_iter_loop(iter, "{&sv}", &key, &value)) {
                properties.emplace_back(key);
            }
            g_variant_iter_free(iter);
        }
        // A channel with no property yet answers with an error; the monitors' keys are then made.
        const std::vector<std::string> folders = XfceBackdropFolders(properties, MonitorNames());
        if (folders.empty()) {
            request.Refuse("no monitor found for xfdesktop's settings");
            return false;
        }
        std::string error;
        for (const std::string& folder : folders) {
            // The style first: xfdesktop redraws on each change, and the new picture should come up in its
            // own placement.
            if (!Set(*bus, folder + "image-style", g_variant_new_int32(XfceImageStyle(request.Placement())),
                     error) ||
                !Set(*bus, folder + std::string(kLastImage), g_variant_new_string(path.c_str()), error)) {
                request.Refuse("xfconf: " + error);
                return false;
            }
        }
        return true;
    }

private:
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

std::unique_ptr<DesktopBackend> MakeXfceBackend() {
    return std::make_unique<XfceBackend>();
}

}  // namespace drivane
