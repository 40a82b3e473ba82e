#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace drivane {

// One picture made of each monitor's own, for the desktops that show a single picture across all monitors
// (their "spanned" mode): the picture covers the smallest rectangle holding every monitor, and each monitor's
// part sits where the monitor sits in it.
struct SpanLayout {
    QSize canvas;                 // the size of that rectangle; empty without monitors
    std::vector<QRect> monitors;  // each monitor's rectangle within the canvas, in the order given
};

// The layout of monitors given in screen coordinates (which may be negative left of or above the primary
// monitor): the rectangles are moved so that the top-left of their union is 0,0. Where monitors of different
// sizes leave gaps, the canvas has parts no monitor shows; monitors that mirror each other share a rectangle.
// An empty rectangle (no width or height) takes no room and stays empty, moved like the others.
SpanLayout LayOutSpan(const std::vector<QRect>& monitors);

}  // namespace drivane
