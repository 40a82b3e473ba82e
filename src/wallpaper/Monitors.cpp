/*
 * Lists the session's screens as monitors in device pixels. SessionMonitors moves the primary to
 * the front before it calls DistinctMonitors, which keeps the first of several equal areas, so a
 * mirrored primary stays in the list.
 */
#include "wallpaper/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace drivane {

std::vector<Monitor> DistinctMonitors(const std::vector<Monitor>& monitors) {
    std::vector<Monitor> distinct;
    for (const Monitor& monitor : monitors) {
        const bool mirrored = std::any_of(distinct.begin(), distinct.end(),
                                          [&](const Monitor& seen) { return seen.area == monitor.area; });
        // A monitor with an empty area is left out as well.
        if (!mirrored && !monitor.area.isEmpty()) {
            distinct.push_back(monitor);
        }
    }
    return distinct;
}

std::vector<Monitor> SessionMonitors() {
    // The cast fails for a plain QCoreApplication and when there is no application object at all.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};
    }
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // Stable, so the other screens keep Qt's order.
    std::stable_partition(screens.begin(), screens.end(), [&](QScreen* screen) { return screen == primary; });
    std::vector<Monitor> monitors;
    for (QScreen* screen : screens) {
        // Qt gives the geometry in its own scaled units; the desktop draws in device pixels.
        const qreal ratio = screen->devicePixelRatio();
        const QRect area = screen->geometry();
        // At a ratio of 1.5, a width of 1280 becomes 1920.
        const auto scaled = [ratio](int value) { return static_cast<int>(std::lround(value * ratio)); };
        monitors.push_back(
            {screen->name().toStdString(),
             QRect(scaled(area.x()), scaled(area.y()), scaled(area.width()), scaled(area.height()))});
    }
    return DistinctMonitors(monitors);
}

}  // namespace drivane
