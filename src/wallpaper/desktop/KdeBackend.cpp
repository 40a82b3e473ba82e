#include "wallpaper/desktop/DesktopBus.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/DesktopCommands.h"

namespace drivane {

namespace {

constexpr const char* kPlasmaService = "org.kde.plasmashell";
constexpr const char* kPath = "/PlasmaShell";
constexpr const char* kInterface = "org.kde.PlasmaShell";
constexpr int kTimeoutMs = 10000;

// Plasma 6.6 moved tiling out of org.kde.image into a wallpaper plugin of its own, org.kde.tiled; where
// that plugin is installed it is the one that tiles.
bool TiledPluginInstalled() {
    std::vector<std::string> folders;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && *home) {
        folders.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && *user) {
        folders.push_back(std::string(user) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view rest = dirs != nullptr && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        folders.emplace_back(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    std::error_code error;
    for (const std::string& folder : folders) {
        if (!folder.empty() &&
            std::filesystem::is_directory(folder + "/plasma/wallpapers/org.kde.tiled", error)) {
            return true;
        }
    }
    return false;
}

int NumberIn(std::string_view text, int fallback) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    int number = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : fallback;
}

// KDE Plasma draws the desktop in plasmashell; its scripting interface over D-Bus sets each containment's
// wallpaper plugin configuration. Plasma ignores an Image URL equal to the one it shows, so it is handed
// the request's fresh name.
class KdeBackend final : public DesktopBackend {
public:
    std::string_view Name() const override { return "kde"; }

    Detection DetectedBy(const SessionEnvironment& environment) const override {
        if (environment.NamesDesktop("KDE")) {
            return Detection::DesktopName;
        }
        if (environment.DrawnBy("plasmashell")) {
            return Detection::DesktopWindow;
        }
        return environment.OwnsBusName(kPlasmaService) ? Detection::BusName : Detection::NotFound;
    }

    bool Apply(WallpaperRequest& request) override {
        const std::optional<SessionBus> bus = BusWithService(request, kPlasmaService, "plasmashell");
        if (!bus) {
            return false;
        }
        std::string error;
        // Each monitor's own picture, through the script on Plasma 5 and 6 alike; not where tiling takes
        // the plugin of its own, which the script does not set up: those monitors keep to one picture.
        if (!request.Monitors().empty() &&
            !(request.Placement() == WallpaperPlacement::Tile && TiledPluginInstalled())) {
            return ApplyPerMonitor(*bus, request);
        }
        const std::string url = FileUrl(request.ChangingPath());
        if (url.empty()) {
            request.Refuse("no file URL for " + request.ChangingPath());
            return false;
        }
        switch (SetPerScreen(*bus, url, request.Placement(), error)) {
            case Outcome::Set:
                return true;
            case Outcome::Failed:
                request.Refuse("plasmashell: " + error);
                return false;
            case Outcome::Unsupported:
                break;
        }
        if (!RunScript(*bus, url, request.Placement(), error)) {
            request.Refuse("plasmashell: " + error);
            return false;
        }
        return true;
    }

private:
    enum class Outcome { Set, Failed, Unsupported };

    static bool ApplyPerMonitor(const SessionBus& bus, WallpaperRequest& request) {
        std::vector<PlasmaMonitorPicture> pictures;
        for (std::size_t i = 0; i < request.Monitors().size(); ++i) {
            const std::string& path = request.MonitorChangingPath(i);
            std::string url = FileUrl(path);
            if (url.empty()) {
                request.Refuse("no file URL for " + path);
                return false;
            }
            pictures.push_back({request.Monitors()[i].area, std::move(url)});
        }
        std::string error;
        if (!Run(bus, PlasmaMonitorWallpaperScript(pictures, request.Placement()), error)) {
            request.Refuse("plasmashell: " + error);
            return false;
        }
        return true;
    }

    static BusReply Evaluate(const SessionBus& bus, const std::string& script) {
        return bus.Call(kPlasmaService, kPath, kInterface, "evaluateScript",
                        g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(s)"), kTimeoutMs);
    }

    // Plasma 6: setWallpaper(plugin, parameters, screen) takes the settings as data, one screen at a time.
    static Outcome SetPerScreen(const SessionBus& bus, const std::string& url, WallpaperPlacement placement,
                                std::string& error) {
        const bool tiledPlugin = placement == WallpaperPlacement::Tile && TiledPluginInstalled();
        int screens = 1;
        for (int screen = 0; screen < screens; ++screen) {
            GVariantBuilder parameters;
            g_variant_builder_init(&parameters, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&parameters, "{sv}", "Image", g_variant_new_string(url.c_str()));
            if (!tiledPlugin) {
                g_variant_builder_add(&parameters, "{sv}", "FillMode",
                                      g_variant_new_int32(PlasmaFillMode(placement)));
            }
            const BusReply reply =
                bus.Call(kPlasmaService, kPath, kInterface, "setWallpaper",
                         g_variant_new("(sa{sv}u)", tiledPlugin ? "org.kde.tiled" : "org.kde.image",
                                       &parameters, static_cast<guint32>(screen)),
                         nullptr, kTimeoutMs);
            if (!reply) {
                if (reply.remoteName == "org.freedesktop.DBus.Error.UnknownMethod" && screen == 0) {
                    return Outcome::Unsupported;  // Plasma 5
                }
                error = reply.error;
                return Outcome::Failed;
            }
            if (screen == 0) {
                // A fixed script: nothing of the request goes into it.
                if (const BusReply count = Evaluate(bus, "print(screenCount)"); count) {
                    const gchar* text = nullptr;
                    g_variant_get(count.value.get(), "(&s)", &text);
                    screens = NumberIn(text, 1);
                }
            }
        }
        return Outcome::Set;
    }

    // Plasma 5: a script whose only data, the URL, is written as a string literal.
    static bool RunScript(const SessionBus& bus, const std::string& url, WallpaperPlacement placement,
                          std::string& error) {
        return Run(bus, PlasmaWallpaperScript(url, placement), error);
    }

    // Runs a script that prints how many desktops it set; at least one must be.
    static bool Run(const SessionBus& bus, const std::string& script, std::string& error) {
        const BusReply reply = Evaluate(bus, script);
        if (!reply) {
            error = reply.error;
            return false;
        }
        const gchar* output = nullptr;
        g_variant_get(reply.value.get(), "(&s)", &output);
        if (NumberIn(output, 0) < 1) {
            error = "no desktop to show it on (the script answered \"" + std::string(output) + "\")";
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<DesktopBackend> MakeKdeBackend() {
    return std::make_unique<KdeBackend>();
}

}  // namespace drivane
