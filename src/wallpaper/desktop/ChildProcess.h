#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace drivane {

// Helper programs a desktop needs, started from an argument vector (never through a shell: a picture's
// name is data, not a command line). argv[0] is looked up in PATH.

struct ProcessOutcome {
    bool started = false;
    bool finished = false;  // false: it outran the timeout and was killed
    int exitCode = -1;      // when finished; 128 + the signal's number when a signal ended it
    std::string error;      // why it could not be started
};

// Runs the program with no input and its output discarded, waits up to `timeout`, and kills it (SIGKILL,
// which no program can ignore) when it has not finished by then.
ProcessOutcome RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);
// The same, its output (both streams) kept in `output`.
ProcessOutcome RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                          std::string& output);

// Starts the program in a session of its own, so it outlives Drivane and no terminal's hang-up reaches it.
// Its output goes to `logPath` (replaced). The pid, or nothing with `error` set.
std::optional<pid_t> StartDetached(const std::vector<std::string>& argv, const std::string& logPath,
                                   std::string& error);

// For a child started by StartDetached: whether it is still running after waiting up to `wait`. A child
// that ended is reaped; its exit code goes to `exitCode`.
bool StillRunning(pid_t child, std::chrono::milliseconds wait, int& exitCode);

}  // namespace drivane
