#pragma once

#include <string_view>

namespace drivane {

// How a stretched wallpaper is stretched: to the screen's exact size (its proportions lost), to cover the
// screen in its own proportions (the overflow cut off), or to show whole in its own proportions. The numbers
// are what the settings file holds.
enum class StretchMode { Exactly = 0, Fill = 1, Fit = 2 };

// A stored number as a mode: anything but 1 and 2 stretches exactly, so a file written before the choice
// existed keeps its meaning.
constexpr StretchMode StretchModeFromNumber(int number) {
    switch (number) {
        case 1:
            return StretchMode::Fill;
        case 2:
            return StretchMode::Fit;
        default:
            return StretchMode::Exactly;
    }
}

// The desktop's "WallpaperStyle" value for the options: "0" not stretched (centred), "2" stretched exactly,
// "10" filled and "6" fitted, the numbers Windows itself stores for these styles.
constexpr std::string_view WallpaperStyleValue(bool stretch, StretchMode mode) {
    if (!stretch) {
        return "0";
    }
    switch (mode) {
        case StretchMode::Fill:
            return "10";
        case StretchMode::Fit:
            return "6";
        case StretchMode::Exactly:
            break;
    }
    return "2";
}

}  // namespace drivane
