#include <cstdlib>

#include "wallpaper/desktop/DesktopBackend.h"

namespace drivane {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    return {Variable("WAYLAND_DISPLAY"), Variable("DISPLAY"), Variable("XDG_CURRENT_DESKTOP")};
}

bool SessionEnvironment::NamesDesktop(std::string_view desktop) const {
    std::string_view rest = currentDesktop;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        if (EqualIgnoringAsciiCase(rest.substr(0, colon), desktop)) {
            return true;
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

std::vector<std::unique_ptr<DesktopBackend>> MakeDesktopBackends() {
    // The desktops that keep their own background settings first, the bare X root last: on an X session of
    // such a desktop both apply, and the desktop draws over the root anyway.
    std::vector<std::unique_ptr<DesktopBackend>> backends;
    backends.push_back(MakeGnomeBackend());
    backends.push_back(MakeCinnamonBackend());
    backends.push_back(MakeMateBackend());
    backends.push_back(MakeX11RootBackend());
    return backends;
}

}  // namespace drivane
