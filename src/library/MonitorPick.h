#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "library/PictureShape.h"

namespace drivane {

// A monitor that a change gives a picture of its own.
struct MonitorToFill {
    std::string name;  // how the desktop knows it (an output name, a device path); carried, not read here
    int width = 0;     // its size in pixels, which gives its shape
    int height = 0;
    std::string current;  // the picture it shows now; "" for none
};

// A picture for each monitor from `candidates` (full paths; the same path may be listed twice), as indexes
// in the monitors' order; all -1 when there are no candidates. The rules, each giving way to those before it:
// 1. A candidate whose shape crosses the monitor's (a portrait picture on a landscape monitor, or the other
//    way round) is taken only when no candidate suits the monitor. A square picture or monitor, and a
//    picture of unknown shape, suit everything.
// 2. Not the picture the monitor shows now, unless the suitable candidates hold no other (as for a single
//    monitor: one candidate is taken even when it is the current picture; when every suitable candidate is
//    the current picture, the first of them).
// 3. No picture on two monitors, when the suitable candidates allow it (a path is one picture, however many
//    times it is listed).
// Within the rules every pick is random: `draw(n)` gives 0 to n - 1. `shapeOf(i)` tells candidate i's shape
// and may read its file, so it is asked lazily: for the candidates drawn, once each, and for all of them
// only when draws keep missing (a monitor whose suitable candidates are few among many).
std::vector<int> PickForMonitors(const std::vector<MonitorToFill>& monitors,
                                 const std::vector<std::string>& candidates,
                                 const std::function<Shape(std::size_t)>& shapeOf,
                                 const std::function<int(int)>& draw);

}  // namespace drivane
