#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "wallpaper/desktop/GLibText.h"
#include "wallpaper/desktop/GSettingsDesktop.h"
#include "wallpaper/desktop/SessionBus.h"

#include <cstring>
#include <string>
#include <utility>

namespace drivane {

namespace {

template <typename T, void (*Free)(T*)>
struct GFree {
    void operator()(T* p) const { Free(p); }
};
void UnrefObject(GObject* object) {
    g_object_unref(object);
}
using SchemaPtr = std::unique_ptr<GSettingsSchema, GFree<GSettingsSchema, g_settings_schema_unref>>;
using KeyPtr = std::unique_ptr<GSettingsSchemaKey, GFree<GSettingsSchemaKey, g_settings_schema_key_unref>>;
using ObjectPtr = std::unique_ptr<GObject, GFree<GObject, UnrefObject>>;

// The picture-options nick each desktop's background enum gives the placements: the GNOME, Cinnamon and
// MATE schemas share these names.
const char* OptionsNick(WallpaperPlacement placement) {
    switch (placement) {
        case WallpaperPlacement::Tile:
            return "wallpaper";
        case WallpaperPlacement::Stretch:
            return "stretched";
        case WallpaperPlacement::Fill:
            return "zoom";
        case WallpaperPlacement::Fit:
            return "scaled";
        case WallpaperPlacement::Centre:
            break;
    }
    return "centered";
}

// Why values written through GSettings would not reach the desktop; empty when they would.
std::string SettingsStoreUnreachable() {
    const ObjectPtr backend(G_OBJECT(g_settings_backend_get_default()));
    const char* type = G_OBJECT_TYPE_NAME(backend.get());
    // GIO falls back to a memory-only backend when the session's (dconf) cannot be loaded; writes then
    // succeed but nothing reaches the desktop.
    if (std::strcmp(type, "GMemorySettingsBackend") == 0 || std::strcmp(type, "GNullSettingsBackend") == 0) {
        return "GSettings keeps its values in memory only (no dconf backend is installed)";
    }
    if (std::strcmp(type, "DConfSettingsBackend") != 0) {
        return {};
    }
    // dconf writes through its service on the session bus, and a write it cannot deliver is lost with no
    // more than a warning on standard error (GIO would even start a bus of its own through dbus-launch,
    // which no desktop listens to). So the bus and the service are asked first; the ping starts the
    // service when the bus can.
    std::string error;
    const std::optional<SessionBus> bus = SessionBus::Connect(error);
    if (!bus) {
        return "dconf cannot store the settings: " + error;
    }
    const BusReply reply = bus->Call("ca.desrt.dconf", "/ca/desrt/dconf", "org.freedesktop.DBus.Peer", "Ping",
                                     nullptr, nullptr, 5000);
    if (!reply) {
        return "dconf cannot store the settings: " + reply.error;
    }
    return {};
}

class GSettingsDesktop final : public DesktopBackend {
public:
    GSettingsDesktop(std::string_view name, std::vector<std::string_view> desktops,
                     std::vector<std::string_view> programs, GSettingsBackground background)
        : name_(name),
          desktops_(std::move(desktops)),
          programs_(std::move(programs)),
          background_(std::move(background)) {}

    std::string_view Name() const override { return name_; }

    Detection DetectedBy(const SessionEnvironment& environment) const override {
        for (const std::string_view desktop : desktops_) {
            if (environment.NamesDesktop(desktop)) {
                return Detection::DesktopName;
            }
        }
        for (const std::string_view program : programs_) {
            if (environment.DrawnBy(program)) {
                return Detection::DesktopWindow;
            }
        }
        return Detection::NotFound;
    }

    bool Apply(WallpaperRequest& request) override {
        // g_settings_new aborts the process for a schema that is not installed, so look it up first.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        const SchemaPtr schema(
            source != nullptr ? g_settings_schema_source_lookup(source, background_.schema, TRUE) : nullptr);
        if (!schema) {
            request.Refuse("the settings schema " + std::string(background_.schema) + " is not installed");
            return false;
        }
        if (const std::string unreachable = SettingsStoreUnreachable(); !unreachable.empty()) {
            request.Refuse(unreachable);
            return false;
        }
        const ObjectPtr settings(G_OBJECT(g_settings_new_full(schema.get(), nullptr, nullptr)));
        auto* const gsettings = G_SETTINGS(settings.get());

        // With a picture for each monitor, the desktop spans one picture made of them all over the monitors.
        const bool spanned = !request.Monitors().empty() && !request.SpannedFile().empty();
        const std::string& path = spanned ? request.SpannedChangingPath() : request.ChangingPath();
        // g_filename_to_uri percent-encodes the path's bytes, so a "#", "?" or non-UTF-8 byte in a folder
        // name stays part of the path instead of starting a fragment or query.
        const CharsPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
        if (!uri) {
            request.Refuse("no file URI for " + path);
            return false;
        }

        std::vector<std::pair<const char*, VariantPtr>> values;
        const auto add = [&](const char* key, const char* text) {
            if (!g_settings_schema_has_key(schema.get(), key) || !g_utf8_validate(text, -1, nullptr)) {
                return false;
            }
            VariantPtr value(g_variant_ref_sink(g_variant_new_string(text)));
            const KeyPtr schemaKey(g_settings_schema_get_key(schema.get(), key));
            // Setting a value outside an enum key's range is refused with a warning; check it quietly.
            if (!g_settings_schema_key_range_check(schemaKey.get(), value.get()) ||
                !g_settings_is_writable(gsettings, key)) {
                return false;
            }
            values.emplace_back(key, std::move(value));
            return true;
        };
        bool picture = false;
        for (const char* key : background_.uriKeys) {
            picture = add(key, uri.get()) || picture;
        }
        for (const char* key : background_.filenameKeys) {
            // A plain-path key holds a UTF-8 string; a path that is not valid UTF-8 cannot be given.
            picture = add(key, path.c_str()) || picture;
        }
        if (!picture ||
            !add(background_.optionsKey, spanned ? "spanned" : OptionsNick(request.Placement()))) {
            request.Refuse(std::string(background_.schema) +
                           " cannot take the picture (a key is locked or missing, or the path is not UTF-8)");
            return false;
        }

        // Delayed, so the desktop sees the picture and its placement change together.
        g_settings_delay(gsettings);
        bool written = true;
        for (const auto& [key, value] : values) {
            written = g_settings_set_value(gsettings, key, value.get()) && written;
        }
        g_settings_apply(gsettings);
        // Writes reach the settings store asynchronously; wait so they are stored before we return.
        g_settings_sync();
        if (!written) {
            request.Refuse(std::string(background_.schema) + " refused the values");
        }
        return written;
    }

private:
    std::string name_;
    std::vector<std::string_view> desktops_;
    std::vector<std::string_view> programs_;
    GSettingsBackground background_;
};

}  // namespace

std::unique_ptr<DesktopBackend> MakeGSettingsDesktop(std::string_view name,
                                                     std::vector<std::string_view> desktops,
                                                     std::vector<std::string_view> programs,
                                                     GSettingsBackground background) {
    return std::make_unique<GSettingsDesktop>(name, std::move(desktops), std::move(programs),
                                              std::move(background));
}

}  // namespace drivane
