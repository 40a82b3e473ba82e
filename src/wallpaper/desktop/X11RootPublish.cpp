#include "wallpaper/desktop/X11RootPublish.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

namespace drivane {

namespace {

// How long a change waits for the setter that named the current background to close its connection.
constexpr auto kOwnerClosing = std::chrono::milliseconds(500);

// Beside the two conventional properties, Drivane names the backgrounds it leaves behind, with the process
// id the server reports for their closed connection: such a background may be freed at once, even while
// the Drivane that made it still runs.
constexpr char kDrivaneBackground[] = "_DRIVANE_PMAP_ID";

std::vector<unsigned long> CardinalProperty(Display* display, Window root, Atom name, Atom type, long count) {
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, root, name, 0, count, False, type, &actualType, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && actualType == type && format == 32) {
        // Xlib returns format-32 data as an array of long.
        values.resize(items);
        std::memcpy(values.data(), data, items * sizeof(unsigned long));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

// Whether the process has ended (a zombie has: its connections are closed).
bool ProcessEnded(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;  // unknown: taken as running
    }
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() &&
           (line[end + 2] == 'Z' || line[end + 2] == 'X');
}

// The X Resource extension's view of the clients, the only way to learn a pixmap's client and its process.
class Clients {
public:
    explicit Clients(Display* display) : display_(display) {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        available_ = XResQueryExtension(display, &event, &error) &&
                     XResQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
        if (available_) {
            // The ids the server reports can be compared with this machine's processes only when it reports
            // this process under its own id (no pid namespace between them).
            const std::optional<pid_t> self = ProcessOf(XAllocID(display));
            comparable_ = self && *self == getpid();
        }
    }

    bool available() const { return available_; }

    // The process the server reports for the client that made `id`.
    std::optional<pid_t> ProcessOf(XID id) {
        if (!available_) {
            return std::nullopt;
        }
        int count = 0;
        XResClient* clients = nullptr;
        XID base = 0;
        if (XResQueryClients(display_, &count, &clients) == Success) {
            for (int i = 0; i < count; ++i) {
                if (clients[i].resource_base != 0 &&
                    (id & ~clients[i].resource_mask) == clients[i].resource_base) {
                    base = clients[i].resource_base;
                }
            }
        }
        if (clients != nullptr) {
            XFree(clients);
        }
        if (base == 0) {
            return std::nullopt;
        }
        XResClientIdSpec asked{base, XRES_CLIENT_ID_PID_MASK};
        long found = 0;
        XResClientIdValue* ids = nullptr;
        std::optional<pid_t> pid;
        if (XResQueryClientIds(display_, 1, &asked, &found, &ids) == Success) {
            for (long i = 0; i < found; ++i) {
                if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID) {
                    const pid_t reported = XResGetClientPid(&ids[i]);
                    if (reported > 0) {
                        pid = reported;
                    }
                }
            }
        }
        XResClientIdsDestroy(found, ids);
        return pid;
    }

    // The process of `id`'s client when it is another process of this machine, not this one.
    std::optional<pid_t> OtherProcessOf(XID id) {
        const std::optional<pid_t> pid = comparable_ ? ProcessOf(id) : std::nullopt;
        return pid && *pid != getpid() ? pid : std::nullopt;
    }

private:
    Display* display_;
    bool available_ = false;
    bool comparable_ = false;
};

class ServerGrab {
public:
    explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display); }
    ~ServerGrab() {
        XUngrabServer(display_);
        XFlush(display_);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    Display* display_;
};

class RootBackground {
public:
    RootBackground(X11Connection& connection, Pixmap background)
        : connection_(connection),
          display_(connection.display()),
          root_(DefaultRootWindow(display_)),
          rootAtom_(XInternAtom(display_, "_XROOTPMAP_ID", False)),
          esetrootAtom_(XInternAtom(display_, "ESETROOT_PMAP_ID", False)),
          drivaneAtom_(XInternAtom(display_, kDrivaneBackground, False)),
          background_(background),
          clients_(display_) {}

    // The background a setter left for the next one to free (both properties name it), when any.
    std::optional<Pixmap> Previous() {
        const std::vector<unsigned long> root = CardinalProperty(display_, root_, rootAtom_, XA_PIXMAP, 1);
        const std::vector<unsigned long> esetroot =
            CardinalProperty(display_, root_, esetrootAtom_, XA_PIXMAP, 1);
        if (root.size() != 1 || esetroot != root || root[0] == 0 || root[0] == background_) {
            return std::nullopt;
        }
        return root[0];
    }

    // Before the grab: a setter that has just named its background may still be closing its connection.
    // Waits a moment for its process to end, so that its background can be freed; notes the processes
    // that have ended, whose closing the server has handled once it answers.
    void LetTheOwnerClose() {
        const std::optional<Pixmap> previous = Previous();
        if (!previous || MadeByDrivane(*previous)) {
            return;
        }
        const std::optional<pid_t> owner = clients_.OtherProcessOf(*previous);
        if (!owner) {
            return;
        }
        const auto end = std::chrono::steady_clock::now() + kOwnerClosing;
        while (!ProcessEnded(*owner)) {
            if (std::chrono::steady_clock::now() > end) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended_.insert(*owner);
        XSync(display_, False);
    }

    // Under the grab. Whether the new background is still there (nobody should free a pixmap before it is
    // named, but its id could have been taken for a stale one).
    bool BackgroundExists() { return Exists(background_); }

    // Under the grab: frees the previous background when its client is closed: made by a Drivane (closed
    // before it was named), or by a process that had ended before the grab. A live connection is never
    // cut: its background stays, as a live program may still use it.
    void FreePrevious() {
        const std::optional<Pixmap> previous = Previous();
        if (!previous || !Exists(*previous)) {
            return;  // gone already: its id may even be taken by now
        }
        const std::optional<pid_t> owner = clients_.OtherProcessOf(*previous);
        if (MadeByDrivane(*previous) || (owner && ended_.contains(*owner))) {
            XKillClient(display_, *previous);
            connection_.Failed();  // a refused kill leaves nothing to free
        }
    }

    // Under the grab: names the new background and shows it.
    void Show() {
        for (const Atom name : {rootAtom_, esetrootAtom_}) {
            XChangeProperty(display_, root_, name, XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&background_), 1);
        }
        const std::optional<pid_t> owner = clients_.ProcessOf(background_);
        const unsigned long mark[2] = {background_, owner ? static_cast<unsigned long>(*owner) : 0};
        XChangeProperty(display_, root_, drivaneAtom_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(mark), 2);
        XSetWindowBackgroundPixmap(display_, root_, background_);
        XClearWindow(display_, root_);
    }

private:
    // Whether `id` names a pixmap or window now.
    bool Exists(XID id) {
        Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(display_, id, &root, &x, &y, &width, &height, &border, &depth);
        return !connection_.Failed();
    }

    // Whether a Drivane left `pixmap` behind: it names it, with the process its server reported for it, and
    // the pixmap's client is still that one (not a later client given the same ids).
    bool MadeByDrivane(Pixmap pixmap) {
        const std::vector<unsigned long> mark =
            CardinalProperty(display_, root_, drivaneAtom_, XA_CARDINAL, 2);
        if (mark.size() != 2 || mark[0] != pixmap) {
            return false;
        }
        if (!clients_.available()) {
            return true;
        }
        const std::optional<pid_t> owner = clients_.ProcessOf(pixmap);
        return owner ? static_cast<unsigned long>(*owner) == mark[1] : mark[1] == 0;
    }

    X11Connection& connection_;
    Display* display_;
    Window root_;
    Atom rootAtom_;
    Atom esetrootAtom_;
    Atom drivaneAtom_;
    Pixmap background_;
    Clients clients_;
    std::set<pid_t> ended_;
};

std::string LostOrRefused(const X11Connection& connection, const char* refused) {
    return connection.Lost() ? "x11-root: the connection to the X server was lost" : refused;
}

}  // namespace

bool PublishRootBackground(Pixmap background, std::string& failure) {
    const std::unique_ptr<X11Connection> connection = X11Connection::Open();
    if (!connection) {
        failure = "x11-root: cannot connect to the X server again to show the picture";
        return false;
    }
    RootBackground root(*connection, background);
    root.LetTheOwnerClose();
    {
        const ServerGrab grab(connection->display());
        if (!root.BackgroundExists()) {
            failure =
                LostOrRefused(*connection, "x11-root: the new background was freed before it was shown");
            return false;
        }
        root.FreePrevious();
        root.Show();
        if (connection->Failed()) {
            failure = LostOrRefused(*connection, "x11-root: the X server refused the new background");
            // Nothing else names it now: free it rather than leave it to the server.
            XKillClient(connection->display(), background);
            return false;
        }
    }
    // Once shown, the background stays whatever becomes of this connection.
    connection->Failed();
    return true;
}

}  // namespace drivane
