#pragma once

#include <QImage>

namespace drivane::test {

// The share of screen cells (16 x 12) whose mean colour matches that of `expected` within 48/255 per
// channel: 1.0 when the screen shows the expected layout.
double LayoutScore(const QImage& screen, const QImage& expected);

enum class Layout { TileFromTopLeft, TileFromCentre, Stretch, Centre, Fill, Fit };
// How `picture` looks on a screen of `size` in `layout`; `surround` fills what a centred picture leaves.
QImage Expected(const QImage& picture, QSize size, Layout layout, QRgb surround);

// A 200 x 150 picture of four coloured quadrants (top-left, top-right, bottom-left, bottom-right): every
// layout places them differently.
QImage Quadrants(QRgb a, QRgb b, QRgb c, QRgb d);
// A 2:1 picture, 300 x 150: the quadrants in the middle 200 columns between a band of `left` and one of
// `right`. On a 4:3 screen, fill cuts the bands off, fit leaves bars above and below, and stretch shows it
// all: each looks different.
QImage BandedQuadrants(QRgb left, QRgb right, QRgb a, QRgb b, QRgb c, QRgb d);

}  // namespace drivane::test
