#include "Desktops.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "wallpaper/desktop/DesktopCommands.h"
#include "wallpaper/desktop/DesktopWindows.h"

// Xlib last: it defines macros (None, Bool, Status) that clash with Qt's and GIO's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace drivane::test {

namespace {

// How long a desktop may take to come up (plasmashell takes 1.2-1.7 s here, the others a few tenths).
constexpr auto kStartTime = std::chrono::seconds(20);

// sway refuses to run as root; the tests then run it as "nobody".
constexpr uid_t kNobody = 65534;

std::optional<SessionBus> Bus(HeadlessDesktop& session) {
    std::string error;
    std::optional<SessionBus> bus = SessionBus::Connect(error);
    if (!bus) {
        session.Fail("no session bus: " + error);
    }
    return bus;
}

// xfdesktop keeps its window unmapped until the root says which workspace is current (a window manager's
// job, and there is none here).
bool SetOneWorkspace(const std::string& display) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    const long one = 1;
    const long zero = 0;
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_NUMBER_OF_DESKTOPS", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&one), 1);
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&zero), 1);
    XCloseDisplay(x);
    return true;
}

bool StartXfce(HeadlessDesktop& session, WallpaperPlacement placement) {
    if (!session.StartX(kScreen.width(), kScreen.height()) || !session.StartBus()) {
        return false;
    }
    if (!SetOneWorkspace(session.Display())) {
        return session.Fail("cannot open " + session.Display());
    }
    const std::optional<SessionBus> bus = Bus(session);
    if (!bus) {
        return false;
    }
    // No desktop icons over the picture.
    if (!SetXfconf(*bus, "/desktop-icons/style", g_variant_new_int32(0))) {
        return session.Fail("xfconfd did not take the icon style");
    }
    // xfdesktop names a monitor by its RandR output; Xvfb's one is "screen".
    std::vector<std::string> monitors = {"screen"};
    std::vector<QRect> areas = {QRect(QPoint(0, 0), kScreen)};
    if (session.TwoOutputs()) {
        monitors.clear();
        areas.clear();
        for (const DummyOutput& output : kDummyOutputs) {
            monitors.emplace_back(output.name);
            areas.push_back(output.area);
        }
    }
    // xfdesktop 4.18 crashes now and then, on a loaded machine, when a new picture cancels one it is still
    // loading. Its first picture is therefore a plain one of our own, in the test's placement, and the
    // session is up once each monitor shows it, so that the test's first change cancels nothing.
    constexpr QRgb kFirstColour = 0x204060;
    QImage first(8, 8, QImage::Format_RGB32);
    first.fill(kFirstColour);
    const std::string firstPath = session.Home() + "/first-backdrop.bmp";
    if (!first.save(QString::fromStdString(firstPath), "BMP")) {
        return session.Fail("cannot write " + firstPath);
    }
    for (const std::string& monitor : monitors) {
        const std::string folder = "/backdrop/screen0/monitor" + monitor + "/workspace0/";
        if (!SetXfconf(*bus, folder + "last-image", g_variant_new_string(firstPath.c_str())) ||
            !SetXfconf(*bus, folder + "image-style", g_variant_new_int32(XfceImageStyle(placement)))) {
            return session.Fail("xfconfd did not take the first backdrop");
        }
    }
    if (!session.Start({"xfdesktop", "--disable-wm-check"})) {
        return false;
    }
    if (!Eventually(
            [&] {
                if (!bus->HasOwner("org.xfce.xfdesktop")) {
                    return false;
                }
                const QImage shot = session.Screenshot();
                return std::all_of(areas.begin(), areas.end(), [&](const QRect& area) {
                    return !shot.isNull() && (shot.pixel(area.center()) & 0xffffff) == kFirstColour;
                });
            },
            kStartTime)) {
        return session.Fail("xfdesktop did not come up");
    }
    return true;
}

bool StartLxqt(HeadlessDesktop& session) {
    if (!session.StartX(kScreen.width(), kScreen.height()) || !session.StartBus()) {
        return false;
    }
    session.SetVariable("QT_QPA_PLATFORM", "xcb");  // the test program itself runs offscreen
    if (!session.Start({"pcmanfm-qt", "--desktop"})) {
        return false;
    }
    const std::optional<SessionBus> bus = Bus(session);
    if (!bus || !Eventually([&] { return bus->HasOwner("org.pcmanfm.PCManFM"); }, kStartTime)) {
        return session.Fail("pcmanfm-qt did not come up");
    }
    return true;
}

bool StartLxde(HeadlessDesktop& session) {
    if (!session.StartX(kScreen.width(), kScreen.height()) || !session.StartBus()) {
        return false;
    }
    if (!session.Start({"pcmanfm", "--desktop"})) {
        return false;
    }
    // The running desktop takes requests on this socket, in the user's cache folder when the session has no
    // runtime folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime != nullptr && *runtime ? session.Runtime() : session.Home() + "/.cache";
    const std::string socket = folder + "/pcmanfm-socket--" + session.Display().substr(1);
    // And its desktop window shows: a session that names no desktop finds pcmanfm by that window.
    if (!Eventually(
            [&] { return std::filesystem::exists(socket) && !FindDesktopWindows(session.Display()).empty(); },
            kStartTime)) {
        return session.Fail("pcmanfm did not come up");
    }
    return true;
}

bool StartSway(HeadlessDesktop& session) {
    const std::string config = session.Home() + "/sway.conf";
    // No "output * bg": a wallpaper the compositor starts itself would stay on top of Drivane's.
    // The second output is there only in a session that asks for two (WLR_HEADLESS_OUTPUTS=2): a portrait
    // one right of the first.
    if (!WriteFileAtomically(config,
                             "output HEADLESS-1 resolution 640x480 position 0 0\n"
                             "output HEADLESS-2 resolution 480x640 position 640 0\n")) {
        return session.Fail("cannot write " + config);
    }
    session.SetVariable("WLR_BACKENDS", "headless");
    session.SetVariable("WLR_RENDERER", "pixman");
    session.SetVariable("WLR_LIBINPUT_NO_DEVICES", "1");
    std::vector<std::string> argv = {"sway", "-c", config};
    if (::getuid() == 0) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    if (!session.Start(argv)) {
        return false;
    }
    const std::string socket = session.Runtime() + "/wayland-1";
    if (!Eventually([&] { return std::filesystem::exists(socket); }, kStartTime)) {
        return session.Fail("sway did not come up");
    }
    session.SetVariable("WAYLAND_DISPLAY", "wayland-1");
    return true;
}

bool StartKde(HeadlessDesktop& session) {
    if (!session.StartX(kScreen.width(), kScreen.height())) {
        return false;
    }
    // Qt Quick draws in software (no GPU here). These go to the bus before it starts: the services it
    // activates (kactivitymanagerd, kglobalaccel5) need the display, or plasmashell aborts its shell.
    session.SetVariable("QT_QPA_PLATFORM", "xcb");
    session.SetVariable("QT_QUICK_BACKEND", "software");
    session.SetVariable("LIBGL_ALWAYS_SOFTWARE", "1");
    session.SetVariable("XDG_CURRENT_DESKTOP", "KDE");
    session.SetVariable("KDE_SESSION_VERSION", "5");
    session.SetVariable("KDE_FULL_SESSION", "true");
    session.SetVariable("XDG_SESSION_TYPE", "x11");
    if (!session.StartBus() || !session.Start({"plasmashell", "--no-respawn"})) {
        return false;
    }
    const std::optional<SessionBus> bus = Bus(session);
    // A desktop on each screen.
    const int screens = session.TwoOutputs() ? 2 : 1;
    if (!bus || !Eventually(
                    [&] {
                        const auto shown = RunPlasmaScript(
                            *bus,
                            "var n = 0; var ds = desktops(); "
                            "for (var i = 0; i < ds.length; i++) { if (ds[i].screen >= 0) n++; } print(n)");
                        return shown && std::atoi(shown->c_str()) >= screens;
                    },
                    kStartTime)) {
        return session.Fail("plasmashell did not come up with a desktop on each screen");
    }
    // The panel covers the bottom of the screen.
    if (!RunPlasmaScript(*bus, "var ps = panels(); for (var i = 0; i < ps.length; i++) ps[i].remove();")) {
        return session.Fail("plasmashell did not remove its panel");
    }
    return true;
}

}  // namespace

std::string DesktopName(Desktop desktop) {
    switch (desktop) {
        case Desktop::Xfce:
            return "XFCE";
        case Desktop::Lxqt:
            return "LXQt";
        case Desktop::Lxde:
            return "LXDE";
        case Desktop::Sway:
            return "sway";
        case Desktop::Kde:
            break;
    }
    return "KDE";
}

std::string MissingComponents(Desktop desktop) {
    std::vector<std::string> programs = {"dbus-daemon", "Xvfb"};
    switch (desktop) {
        case Desktop::Xfce:
            if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd")) {
                return "xfconfd is not installed";
            }
            programs.emplace_back("xfdesktop");
            break;
        case Desktop::Lxqt:
            programs.emplace_back("pcmanfm-qt");
            break;
        case Desktop::Lxde:
            programs.emplace_back("pcmanfm");
            break;
        case Desktop::Sway:
            programs = {"sway", "swaybg", "grim"};
            if (::getuid() == 0) {
                programs.emplace_back("setpriv");
            }
            break;
        case Desktop::Kde:
            programs.emplace_back("plasmashell");
            break;
    }
    for (const std::string& program : programs) {
        if (!Installed(program)) {
            return program + " is not installed (scripts/ensure-deps.sh desktops)";
        }
    }
    return {};
}

std::unique_ptr<HeadlessDesktop> NewSession(Desktop desktop) {
    if (desktop == Desktop::Sway && ::getuid() == 0) {
        return std::make_unique<HeadlessDesktop>(kNobody);
    }
    return std::make_unique<HeadlessDesktop>();
}

std::string MissingForTwoOutputs(Desktop desktop) {
    const std::string missing = MissingComponents(desktop);
    return missing.empty() ? TwoOutputXMissing() : missing;
}

std::unique_ptr<HeadlessDesktop> StartOnTwoOutputs(Desktop desktop, std::string& failure) {
    std::unique_ptr<HeadlessDesktop> session = NewSession(desktop);
    session->UseTwoOutputs();
    if (!StartDesktop(desktop, *session)) {
        failure = session->Failure();
        return nullptr;
    }
    return session;
}

bool StartDesktop(Desktop desktop, HeadlessDesktop& session, WallpaperPlacement firstPlacement) {
    bool started = false;
    switch (desktop) {
        case Desktop::Xfce:
            started = StartXfce(session, firstPlacement);
            break;
        case Desktop::Lxqt:
            started = StartLxqt(session);
            break;
        case Desktop::Lxde:
            started = StartLxde(session);
            break;
        case Desktop::Sway:
            started = StartSway(session);
            break;
        case Desktop::Kde:
            started = StartKde(session);
            break;
    }
    if (started) {
        session.SetVariable("XDG_CURRENT_DESKTOP", DesktopName(desktop));
    }
    return started;
}

Layout ExpectedLayout(Desktop desktop, WallpaperPlacement placement) {
    switch (placement) {
        case WallpaperPlacement::Tile:
            return desktop == Desktop::Kde ? Layout::TileFromCentre : Layout::TileFromTopLeft;
        case WallpaperPlacement::Stretch:
            return Layout::Stretch;
        case WallpaperPlacement::Fill:
            return Layout::Fill;
        case WallpaperPlacement::Fit:
            return Layout::Fit;
        case WallpaperPlacement::Centre:
            break;
    }
    return Layout::Centre;
}

std::string PlacementName(WallpaperPlacement placement) {
    switch (placement) {
        case WallpaperPlacement::Tile:
            return "Tile";
        case WallpaperPlacement::Stretch:
            return "Stretch";
        case WallpaperPlacement::Fill:
            return "Fill";
        case WallpaperPlacement::Fit:
            return "Fit";
        case WallpaperPlacement::Centre:
            break;
    }
    return "Centre";
}

bool SetXfconf(const SessionBus& bus, const std::string& property, GVariant* value) {
    return static_cast<bool>(bus.Call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "SetProperty",
                                      g_variant_new("(ssv)", "xfce4-desktop", property.c_str(), value),
                                      nullptr, 5000));
}

VariantPtr XfconfValue(const SessionBus& bus, const std::string& property) {
    BusReply reply =
        bus.Call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", "GetProperty",
                 g_variant_new("(ss)", "xfce4-desktop", property.c_str()), G_VARIANT_TYPE("(v)"), 5000);
    if (!reply) {
        return nullptr;
    }
    VariantPtr boxed(g_variant_get_child_value(reply.value.get(), 0));
    return VariantPtr(g_variant_get_variant(boxed.get()));
}

std::optional<std::string> RunPlasmaScript(const SessionBus& bus, const std::string& script) {
    BusReply reply = bus.Call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
                              g_variant_new("(s)", script.c_str()), G_VARIANT_TYPE("(s)"), 10000);
    if (!reply) {
        return std::nullopt;
    }
    const gchar* output = nullptr;
    g_variant_get(reply.value.get(), "(&s)", &output);
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace drivane::test
