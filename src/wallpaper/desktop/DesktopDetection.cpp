/*
 * Gathers what the session reveals about its desktop and picks the backends that can set a
 * wallpaper there. FromProcess takes the snapshot: environment variables first, then the owned bus
 * names and the covering desktop windows. ChooseDesktopBackends asks each backend how it
 * recognises that snapshot, through queries such as NamesDesktop, DrawnBy and OwnsBusName, and
 * keeps those with the strongest signal. The choice holds raw pointers into the caller's backend
 * list, so that list must outlive it. It also carries text telling how the desktop was found or
 * why it is refused.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/AsciiCase.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/DesktopWindows.h"
#include "wallpaper/desktop/EnvironmentVariable.h"
#include "wallpaper/desktop/SessionBus.h"

namespace drivane {

namespace {

// Without a session bus the list is empty and the connection error is dropped, so detection goes
// on with the other signals.
std::vector<std::string> OwnedDesktopBusNames() {
    std::vector<std::string> owned;
    std::string error;
    const std::optional<SessionBus> bus = SessionBus::Connect(error);
    if (!bus) {
        return owned;
    }
    for (const std::string_view name : kDesktopBusNames) {
        if (bus->HasOwner(std::string(name).c_str())) {
            owned.emplace_back(name);
        }
    }
    return owned;
}

// The programs drawing the desktop windows, each once: "pcmanfm, spacefm".
std::string DesktopWindowNames(const SessionEnvironment& environment) {
    // A linear search keeps the names in the order the windows were found, so two pcmanfm windows
    // and one of spacefm give "pcmanfm, spacefm".
    std::vector<std::string> names;
    for (const DesktopWindow& window : environment.desktopWindows) {
        if (std::find(names.begin(), names.end(), window.Name()) == names.end()) {
            names.push_back(window.Name());
        }
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Whether `backend` would draw the X root where a desktop window hides it: what the X display alone points
// at is the root window, and a window covering it shows nothing of the root.
bool DrawsUnderDesktopWindow(const DesktopBackend& backend, const SessionEnvironment& environment) {
    return !environment.desktopWindows.empty() && backend.DetectedBy(environment) == Detection::XDisplay;
}

// Singular or plural follows the distinct program names, not the windows: two windows of one
// program still read "the desktop window of pcmanfm covers".
std::string HiddenRootRefusal(const SessionEnvironment& environment) {
    const std::string names = DesktopWindowNames(environment);
    const bool several = names.find(", ") != std::string::npos;
    return std::string(several ? "the desktop windows of " : "the desktop window of ") + names +
           (several ? " cover" : " covers") + " the root window, and Drivane has no way to hand " + names +
           " a picture";
}

// The signal that found the chosen backends, in words.
std::string SignalText(Detection detection, const SessionEnvironment& environment) {
    switch (detection) {
        case Detection::DesktopName:
            return "from XDG_CURRENT_DESKTOP=" + environment.currentDesktop;
        case Detection::DesktopWindow:
            return "from the desktop window of " + DesktopWindowNames(environment);
        case Detection::BusName: {
            std::string names;
            // Lists every desktop name owned on the bus, not just the one a chosen backend
            // recognised.
            for (const std::string& name : environment.ownedBusNames) {
                names += (names.empty() ? "" : ", ") + name;
            }
            return "from the session bus: " + names;
        }
        case Detection::WaylandSession:
            return "a Wayland session, WAYLAND_DISPLAY=" + environment.waylandDisplay;
        case Detection::XDisplay:
            return "an X session, DISPLAY=" + environment.display;
        // ChooseDesktopBackends returns before asking for this case, so the empty text does not
        // reach its result.
        case Detection::NotFound:
            break;
    }
    return {};
}

}  // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    // The initialisers are positional and must follow the order in which the struct declares its
    // fields; the last two lists start empty and are filled below.
    SessionEnvironment environment{EnvironmentVariable("WAYLAND_DISPLAY"),
                                   EnvironmentVariable("DISPLAY"),
                                   EnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                   EnvironmentVariable("DRIVANE_DESKTOP"),
                                   EnvironmentVariable("SWAYSOCK"),
                                   EnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE"),
                                   {},
                                   {}};
    environment.ownedBusNames = OwnedDesktopBusNames();
    // The X windows are looked up only in a plain X session. A Wayland session may set DISPLAY
    // too, for Xwayland, and then desktopWindows stays empty.
    if (environment.HasX11Display() && !environment.IsWayland()) {
        environment.desktopWindows = FindDesktopWindows(environment.display);
    }
    return environment;
}

// One match of the three is enough. The kernel cuts the program name to 15 characters, so a longer
// name can match only through the window's class or instance.
bool DesktopWindow::IsOf(std::string_view name) const {
    return EqualsIgnoringAsciiCase(program, name) || EqualsIgnoringAsciiCase(instance, name) ||
           EqualsIgnoringAsciiCase(className, name);
}

std::string DesktopWindow::Name() const {
    for (const std::string* name : {&program, &className, &instance}) {
        if (!name->empty()) {
            return *name;
        }
    }
    return "an unnamed program";
}

bool SessionEnvironment::DrawnBy(std::string_view program) const {
    return std::any_of(desktopWindows.begin(), desktopWindows.end(),
                       [&](const DesktopWindow& window) { return window.IsOf(program); });
}

bool SessionEnvironment::NamesDesktop(std::string_view desktop) const {
    // XDG_CURRENT_DESKTOP is a colon-separated list: "ubuntu:GNOME" is compared as "ubuntu", then
    // as "GNOME". Without a colon, substr takes the whole rest and the loop ends after it.
    std::string_view rest = currentDesktop;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        if (EqualsIgnoringAsciiCase(rest.substr(0, colon), desktop)) {
            return true;
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

bool SessionEnvironment::OwnsBusName(std::string_view name) const {
    for (const std::string& owned : ownedBusNames) {
        // Compared exactly, unlike desktop and program names, because D-Bus names are
        // case-sensitive.
        if (owned == name) {
            return true;
        }
    }
    return false;
}

// This order carries over to the chosen backends and to the names listed in the messages.
std::vector<std::unique_ptr<DesktopBackend>> MakeDesktopBackends() {
    std::vector<std::unique_ptr<DesktopBackend>> backends;
    backends.push_back(MakeGnomeBackend());
    backends.push_back(MakeCinnamonBackend());
    backends.push_back(MakeMateBackend());
    backends.push_back(MakeKdeBackend());
    backends.push_back(MakeXfceBackend());
    backends.push_back(MakeLxqtBackend());
    backends.push_back(MakeLxdeBackend());
    backends.push_back(MakeWlrootsBackend());
    backends.push_back(MakeX11RootBackend());
    return backends;
}

DesktopChoice ChooseDesktopBackends(const std::vector<std::unique_ptr<DesktopBackend>>& backends,
                                    const SessionEnvironment& environment) {
    DesktopChoice choice;
    // DRIVANE_DESKTOP overrides detection, but not the check for a hidden root window.
    if (!environment.chosenBackend.empty()) {
        std::string known;
        bool found = false;
        for (const auto& backend : backends) {
            known += (known.empty() ? "" : ", ") + std::string(backend->Name());
            if (EqualsIgnoringAsciiCase(backend->Name(), environment.chosenBackend)) {
                if (DrawsUnderDesktopWindow(*backend, environment)) {
                    choice.refusal = HiddenRootRefusal(environment);
                    // Marks the name as known though no backend is kept, so the text below does
                    // not call it unknown.
                    found = true;
                } else {
                    choice.backends.push_back(backend.get());
                }
            }
        }
        choice.detected = "DRIVANE_DESKTOP=" + environment.chosenBackend;
        if (choice.backends.empty() && !found) {
            choice.detected += ", which names no backend; known: " + known;
        }
        return choice;
    }

    Detection strongest = Detection::NotFound;
    for (const auto& backend : backends) {
        // Taking the minimum relies on Detection declaring stronger signals before weaker ones,
        // with NotFound last.
        strongest = std::min(strongest, backend->DetectedBy(environment));
    }
    if (strongest == Detection::NotFound) {
        choice.detected = environment.IsWayland() || environment.HasX11Display()
                              ? "XDG_CURRENT_DESKTOP=" + environment.currentDesktop
                              : "no display: neither WAYLAND_DISPLAY nor DISPLAY is set";
        return choice;
    }
    std::string names;
    for (const auto& backend : backends) {
        // Ties are all kept. Backends that reach this point share one signal, so the hidden-root
        // check either refuses them all or none, and a refusal never comes with backends.
        if (backend->DetectedBy(environment) == strongest) {
            if (DrawsUnderDesktopWindow(*backend, environment)) {
                choice.refusal = HiddenRootRefusal(environment);
            } else {
                choice.backends.push_back(backend.get());
            }
            names += (names.empty() ? "" : ", ") + std::string(backend->Name());
        }
    }
    choice.detected = names + ", " + SignalText(strongest, environment);
    return choice;
}

}  // namespace drivane
