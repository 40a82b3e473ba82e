#pragma once

namespace drivane {

// Gives a window program started from a terminal that terminal for its output. Windows starts a window
// program without a console, so --help would print nowhere: this attaches to the console of the program
// that started it, for the streams that are not redirected already. Elsewhere the terminal is there anyway.
void AttachToParentConsole();

}  // namespace drivane
