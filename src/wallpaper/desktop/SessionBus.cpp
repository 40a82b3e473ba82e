/*
 * Opens a private D-Bus connection and makes blocking calls over it. Connect finds an address,
 * opens the connection and gives it to a SessionBus, which closes it on destruction. HasOwner goes
 * through Call, which turns GLib's result into either an owned value or error texts.
 */
#include "wallpaper/desktop/SessionBus.h"

#include "wallpaper/desktop/GLibText.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace drivane {

namespace {

// unique_ptr skips the deleter for null, so an ErrorPtr may wrap a GError pointer that was never
// set.
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The session bus address as D-Bus clients find it: the variable, else the per-user socket that a systemd
// user session (and dbus-user-session) provides.
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address) {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return {};
    }
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status {};
    // Only an existing socket counts. Anything else gives an empty address, which Connect reports
    // as having no session bus.
    if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return {};
    }
    // Characters such as commas and semicolons have a meaning in D-Bus addresses, so a path
    // holding them has to be escaped before it becomes the value of a key.
    const CharsPtr escaped(g_dbus_address_escape_value(socket.c_str()));
    return "unix:path=" + std::string(escaped.get());
}

}  // namespace

std::optional<SessionBus> SessionBus::Connect(std::string& error) {
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        error = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        return std::nullopt;
    }
    GError* failure = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (connection == nullptr) {
        const ErrorPtr owned(failure);
        error = "cannot reach the session bus: " + std::string(failure != nullptr ? failure->message : "");
        return std::nullopt;
    }
    // A closed private connection must not end the process (GIO's default for the shared one).
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return SessionBus(connection);
}

SessionBus::~SessionBus() {
    // Null after a move: the object that Connect's result was moved from must not close the
    // connection its successor uses.
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

// A failed or timed-out call leaves `owned` FALSE, so a caller can't tell a bus that didn't answer
// within two seconds from a name without an owner.
bool SessionBus::HasOwner(const char* name) const {
    const BusReply reply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), 2000);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply.value.get(), "(b)", &owned);
    }
    return owned != FALSE;
}

BusReply SessionBus::Call(const char* destination, const char* path, const char* interface,
                          const char* method, GVariant* parameters, const GVariantType* replyType,
                          int timeoutMs) const {
    GError* failure = nullptr;
    // The bus may start an activatable service (xfconfd is one); backends whose service must already be
    // drawing the desktop check HasOwner first.
    GVariant* value =
        g_dbus_connection_call_sync(connection_, destination, path, interface, method, parameters, replyType,
                                    G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &failure);
    BusReply reply;
    if (value != nullptr) {
        // The call hands over a reference to the value, and the reply releases it.
        reply.value.reset(value);
        return reply;
    }
    const ErrorPtr owned(failure);
    if (failure != nullptr) {
        // The name is taken before the prefix is stripped from the message, because the message
        // can be the only place that holds it. A local failure, such as a closed connection, has
        // no remote name and leaves `remoteName` empty.
        if (const CharsPtr remote(g_dbus_error_get_remote_error(failure)); remote) {
            reply.remoteName = remote.get();
        }
        g_dbus_error_strip_remote_error(failure);
        reply.error = failure->message;
    }
    return reply;
}

}  // namespace drivane
