#pragma once

#include <string_view>

namespace drivane {

// The order of the directory list: ASCII letter case ignored, so that a path sorts before every longer path
// that begins with it (the nearest-parent rule of the list relies on that); paths equal but for case keep a
// fixed order among themselves. Negative, zero or positive like strcmp.
int ComparePaths(std::string_view a, std::string_view b);

}  // namespace drivane
