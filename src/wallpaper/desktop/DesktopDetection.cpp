#include <cstdlib>

#include "platform/AsciiCase.h"
#include "wallpaper/desktop/DesktopBackend.h"
#include "wallpaper/desktop/SessionBus.h"

namespace drivane {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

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

// The signal that found the chosen backends, in words.
std::string SignalText(Detection detection, const SessionEnvironment& environment) {
    switch (detection) {
        case Detection::DesktopName:
            return "from XDG_CURRENT_DESKTOP=" + environment.currentDesktop;
        case Detection::BusName: {
            std::string names;
            for (const std::string& name : environment.ownedBusNames) {
                names += (names.empty() ? "" : ", ") + name;
            }
            return "from the session bus: " + names;
        }
        case Detection::WaylandSession:
            return "a Wayland session, WAYLAND_DISPLAY=" + environment.waylandDisplay;
        case Detection::XDisplay:
            return "an X session, DISPLAY=" + environment.display;
        case Detection::NotFound:
            break;
    }
    return {};
}

}  // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    SessionEnvironment environment{Variable("WAYLAND_DISPLAY"),
                                   Variable("DISPLAY"),
                                   Variable("XDG_CURRENT_DESKTOP"),
                                   Variable("DRIVANE_DESKTOP"),
                                   Variable("SWAYSOCK"),
                                   Variable("HYPRLAND_INSTANCE_SIGNATURE"),
                                   {}};
    environment.ownedBusNames = OwnedDesktopBusNames();
    return environment;
}

bool SessionEnvironment::NamesDesktop(std::string_view desktop) const {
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
        if (owned == name) {
            return true;
        }
    }
    return false;
}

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
    if (!environment.chosenBackend.empty()) {
        std::string known;
        for (const auto& backend : backends) {
            known += (known.empty() ? "" : ", ") + std::string(backend->Name());
            if (EqualsIgnoringAsciiCase(backend->Name(), environment.chosenBackend)) {
                choice.backends.push_back(backend.get());
            }
        }
        choice.detected = "DRIVANE_DESKTOP=" + environment.chosenBackend;
        if (choice.backends.empty()) {
            choice.detected += ", which names no backend; known: " + known;
        }
        return choice;
    }

    Detection strongest = Detection::NotFound;
    for (const auto& backend : backends) {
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
        if (backend->DetectedBy(environment) == strongest) {
            choice.backends.push_back(backend.get());
            names += (names.empty() ? "" : ", ") + std::string(backend->Name());
        }
    }
    choice.detected = names + ", " + SignalText(strongest, environment);
    return choice;
}

}  // namespace drivane
