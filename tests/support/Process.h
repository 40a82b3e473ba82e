#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace drivane::test {

// A program the test started, with an argument vector (never a shell). Stopped with SIGTERM (then
// SIGKILL) when the object goes, unless it has ended already.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    struct Options {
        // Variables set (a non-empty value) or removed (an empty value) on top of this process's environment.
        std::map<std::string, std::string> environment;
        // Where the program's standard output and error go; /dev/null when empty.
        std::string outputFile;
        // A descriptor of ours handed to the program as its descriptor `passAs`.
        int passFd = -1;
        int passAs = -1;
    };

    // Starts `args[0]` (looked up in PATH); Running() tells whether it could be started.
    static ChildProcess Start(const std::vector<std::string>& args, const Options& options);
    static ChildProcess Start(const std::vector<std::string>& args) { return Start(args, Options{}); }

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the program to end; its exit status (or 128 + signal), or nothing when it is still running
    // after `limit`.
    std::optional<int> WaitFor(std::chrono::milliseconds limit);
    void Stop();
    void Kill(int signal);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls `condition` every 20 ms until it holds or `limit` has passed; whether it held.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace drivane::test
