#include "wallpaper/desktop/SpanLayout.h"

namespace drivane {

SpanLayout LayOutSpan(const std::vector<QRect>& monitors) {
    QRect bounds;
    for (const QRect& monitor : monitors) {
        // Qt's union takes in a rectangle of no width that has a height: it is left out here.
        if (!monitor.isEmpty()) {
            bounds |= monitor;
        }
    }
    SpanLayout layout;
    layout.canvas = bounds.size();
    layout.monitors.reserve(monitors.size());
    for (const QRect& monitor : monitors) {
        layout.monitors.push_back(monitor.translated(-bounds.topLeft()));
    }
    return layout;
}

}  // namespace drivane
