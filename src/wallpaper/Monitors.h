#pragma once

#include <QRect>

#include <string>
#include <vector>

namespace drivane {

// A monitor of the session, as a change that gives each monitor a picture of its own sees it.
struct Monitor {
    std::string name;  // stable across runs: the output's name (e.g. "HDMI-1"), "\\.\DISPLAY2" on Windows
    QRect area;        // where it sits on the desktop, in device pixels
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The monitors, primary first, with mirrored ones (the same area as one listed before) left out: they show
// the same picture whatever is done.
std::vector<Monitor> DistinctMonitors(const std::vector<Monitor>& monitors);

// The session's monitors as the windowing system lists them, primary first and mirrors left out; empty when
// no window system is running.
std::vector<Monitor> SessionMonitors();

}  // namespace drivane
