#pragma once

namespace drivane {

// What a start of Drivane is asked to do. Started while another copy runs, it hands the command to that
// copy; a plain start then asks it to show its window.
enum class Command {
    Start,   // drivane
    Show,    // drivane --show
    Change,  // drivane --change: change the wallpaper once
    Quit,    // drivane --quit: end the running copy
};

}  // namespace drivane
