#pragma once

#include <optional>

#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "wallpaper/ApplyWallpaper.h"

namespace drivane {

// The steps of main() that the command line adds, each ending the program when it returns a status.

// --help, --version and usage errors: prints what the command line read gave, and the exit status.
int FinishCommandLine(const CommandLine& commandLine);

// Makes this copy the running one (nothing: start-up goes on), or hands the command to the copy that runs
// and gives the exit status: 0 when it took it or when a --quit found none, 1 when it did not answer.
std::optional<int> ClaimOrHandOver(SingleInstance& instance, Command command);

// The running copy opens its socket to later starts (once the application object is there); a copy that
// cannot says so on standard error and runs all the same.
void ListenForLaterStarts(SingleInstance& instance);

// A --change while no Drivane runs: one change, errors on standard error; the exit status.
int ChangeOnceFromCommandLine(const ApplyServices& services);

}  // namespace drivane
