/*
 * Runs helper programs with posix_spawn and waits for them by polling. Both RunProcess forms go
 * through RunWritingTo, which starts the child with Spawn, waits in StillRunning up to the
 * timeout, then kills and reaps a child that is still there. StartDetached uses Spawn alone and
 * hands the pid to its caller, who calls StillRunning to learn of the end and have the child
 * reaped.
 */
#include "wallpaper/desktop/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/AtomicFile.h"

extern char** environ;

namespace drivane {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The pointers lead into argv's own strings, so argv must outlive them unchanged. The null at the
// end tells posix_spawnp where the list stops.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by SIGKILL, signal 9, gives 137.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Spawns with stdin from /dev/null and stdout and stderr to `output`.
std::optional<pid_t> Spawn(const std::vector<std::string>& argv, const char* output, int outputFlags,
                           short attributeFlags, std::string& error) {
    if (argv.empty()) {
        error = "no program";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, outputFlags, 0600);
    // File actions run in the order they were added, so stdout is already open on the output when
    // stderr is made a copy of it, and both share one file position.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling, whatever this process blocks or ignores.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(
        &attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | attributeFlags));
    pid_t pid = 0;
    std::vector<char*> pointers = ArgumentPointers(argv);
    // posix_spawnp returns the error number itself, so result, not errno, is what gets tested and
    // put into words.
    const int result = posix_spawnp(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = result == ENOENT ? argv[0] + " is not installed" : argv[0] + ": " + std::strerror(result);
        return std::nullopt;
    }
    return pid;
}

}  // namespace

namespace {

ProcessOutcome RunWritingTo(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                            const char* output, int outputFlags) {
    ProcessOutcome outcome;
    const std::optional<pid_t> pid = Spawn(argv, output, outputFlags, 0, outcome.error);
    if (!pid) {
        return outcome;
    }
    outcome.started = true;
    // Stays -1 when StillRunning returns false without having reaped the child.
    int exitCode = -1;
    if (!StillRunning(*pid, timeout, exitCode)) {
        outcome.finished = true;
        outcome.exitCode = exitCode;
        return outcome;
    }
    ::kill(*pid, SIGKILL);
    int status = 0;
    // The kill alone leaves a zombie; this blocking wait reaps it, and starts over when a signal
    // interrupts it. The outcome keeps finished false.
    while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
    }
    return outcome;
}

}  // namespace

ProcessOutcome RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    return RunWritingTo(argv, timeout, "/dev/null", O_WRONLY);
}

ProcessOutcome RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                          std::string& output) {
    // The output goes to a file of our own, read once the program ended: no pipe to drain meanwhile.
    std::error_code error;
    std::string name = (std::filesystem::temp_directory_path(error) / "drivane-output-XXXXXX").string();
    if (error) {
        name = "/tmp/drivane-output-XXXXXX";
    }
    // mkstemp creates the file and writes the chosen name over the X's in place, so the spawn, the
    // read and the unlink below all use the real path.
    const int file = ::mkstemp(name.data());
    if (file < 0) {
        ProcessOutcome outcome;
        outcome.error = "cannot keep the output of " + (argv.empty() ? std::string() : argv.front()) + ": " +
                        std::strerror(errno);
        return outcome;
    }
    ::close(file);
    // The file exists by now, so O_CREAT is not needed. When the program is killed at the timeout,
    // the read below still follows, for what it wrote until then.
    const ProcessOutcome outcome = RunWritingTo(argv, timeout, name.c_str(), O_WRONLY | O_TRUNC);
    output.clear();
    ReadWholeFile(name, output);
    ::unlink(name.c_str());
    return outcome;
}

std::optional<pid_t> StartDetached(const std::vector<std::string>& argv, const std::string& logPath,
                                   std::string& error) {
    return Spawn(argv, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, POSIX_SPAWN_SETSID, error);
}

bool StillRunning(pid_t child, std::chrono::milliseconds wait, int& exitCode) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            exitCode = ExitCodeOf(status);
            return false;
        }
        if (done < 0 && errno != EINTR) {
            return false;  // not our child (any more)
        }
        // Tested after waitpid, so a wait of 0 still checks the child once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace drivane
