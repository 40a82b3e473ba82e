#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace drivane {

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// What a method call answered: the reply's values, or the error.
struct BusReply {
    VariantPtr value;        // null on error
    std::string error;       // the message, e.g. "No such method 'setWallpaper'"
    std::string remoteName;  // the D-Bus error name, e.g. "org.freedesktop.DBus.Error.UnknownMethod"
    explicit operator bool() const { return value != nullptr; }
};

// A private connection to the user's session bus, made for one change and closed with this object, so a
// desktop's bus is always the one the environment names now.
class SessionBus {
public:
    // The bus in DBUS_SESSION_BUS_ADDRESS, else the one at $XDG_RUNTIME_DIR/bus. Never starts a bus (GIO's
    // default would launch one through dbus-launch on an X display). Nothing, with `error` set, when no
    // bus can be reached.
    static std::optional<SessionBus> Connect(std::string& error);

    SessionBus(SessionBus&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
    SessionBus& operator=(SessionBus&&) = delete;
    SessionBus(const SessionBus&) = delete;
    ~SessionBus();

    bool HasOwner(const char* name) const;

    // Calls `method` and waits up to `timeoutMs` for the reply. `parameters` (a floating tuple, or null)
    // is consumed. `replyType` null takes any reply.
    BusReply Call(const char* destination, const char* path, const char* interface, const char* method,
                  GVariant* parameters, const GVariantType* replyType, int timeoutMs) const;

private:
    explicit SessionBus(GDBusConnection* connection) : connection_(connection) {}
    GDBusConnection* connection_;
};

}  // namespace drivane
