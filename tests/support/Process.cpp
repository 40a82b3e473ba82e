/*
 * Starts programs with posix_spawnp and follows them with waitpid. Start prepares the child's
 * environment, descriptors and process group, then keeps its pid. Running does the reaping and
 * stores the result in status_; WaitFor, Kill and Stop go through it, so they share one view of
 * whether the child has ended.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace drivane::test {

namespace {

// Inherited entries named in `changes` are dropped before the new values are appended, so no
// changed name appears twice. With DISPLAY mapped to an empty value, "DISPLAY=:0" is dropped and
// nothing replaces it.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            result.push_back(name + "=" + value);
        }
    }
    return result;
}

// The pointers borrow the strings' buffers, so `texts` must outlive them unchanged. The closing
// null marks the end of the array for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Follows the shell's convention: exit(3) gives 3, death by SIGKILL (9) gives 137.
int StatusCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess ChildProcess::Start(const std::vector<std::string>& args, const Options& options) {
    std::vector<std::string> argvTexts = args;
    std::vector<std::string> envTexts = EnvironmentWith(options.environment);
    std::vector<char*> argv = Pointers(argvTexts);
    std::vector<char*> envp = Pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = options.outputFile.empty() ? "/dev/null" : options.outputFile;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order added, so descriptor 1 must be open before it is copied to 2.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (options.passFd >= 0) {
        // The copy made by dup2 lacks close-on-exec, so a descriptor opened with O_CLOEXEC still
        // reaches the program under this number.
        posix_spawn_file_actions_adddup2(&actions, options.passFd, options.passAs);
    }
    // Its own process group, so that stopping it reaches what it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    ChildProcess child;
    if (posix_spawnp(&child.pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
        child.pid_ = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

ChildProcess::~ChildProcess() {
    Stop();
}

// The source gives up its pid, or its destructor would stop the child that now belongs here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Stop();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

bool ChildProcess::Running() {
    if (pid_ <= 0 || status_) {
        return false;
    }
    int status = 0;
    // WNOHANG returns 0 while the child runs. A child can be reaped just once, so its status is
    // kept for later calls.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = StatusCode(status);
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    // Running fills status_ when it sees the end; after a timeout status_ is still empty, which is
    // the "still running" answer.
    Eventually([this] { return !Running(); }, limit);
    return status_;
}

void ChildProcess::Kill(int signal) {
    if (Running()) {
        kill(pid_, signal);
    }
}

void ChildProcess::Stop() {
    if (!Running()) {
        return;
    }
    kill(-pid_, SIGTERM);
    // Reaches the child even if it has moved out of the group it was started in.
    kill(pid_, SIGTERM);
    if (!WaitFor(std::chrono::seconds(5))) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        WaitFor(std::chrono::seconds(5));
    }
}

}  // namespace drivane::test
