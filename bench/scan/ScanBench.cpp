// Scan benchmark: a generated tree of 100,000 files in 2,000 folders, scanned warm by Drivane's directory
// scan (into the window's candidate list), by a plain readdir + d_type walk (the floor), and by find(1)
// listing the same candidates. Prints medians and ratios; asserts nothing.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "library/DirectoryScan.h"
#include "ui/controls/TFileList.h"

// Builds a throwaway tree under the temporary folder, times three ways of walking it and removes
// it again. MakeTree runs once, so the timed runs share the same files. Each walk is wrapped in a
// lambda that leaves its count in a variable of main, and MedianSeconds repeats that lambda
// without knowing what it measures. One untimed round of all three comes first, and the plain
// walk's median is the divisor for the ratio column. The environment declared here is handed on to
// the spawned find.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The root counts as one of these, so MakeTree creates 1,999 folders below it.
constexpr int kFolders = 2000;
constexpr int kFiles = 100000;
constexpr int kMaxDepth = 6;

// 60% .jpg, 20% .png, 10% .gif, 5% .bmp, 5% other; about one in 50 files and folders hidden.
void MakeTree(const fs::path& root) {
    // The fixed seed gives the same names and layout each time, so figures from separate runs can
    // be compared. Adding or reordering a draw below changes what is generated after it.
    std::mt19937 random(1234);
    std::vector<fs::path> folders = {root};
    std::vector<int> depth = {0};
    fs::create_directories(root);
    while (static_cast<int>(folders.size()) < kFolders) {
        std::size_t parent = random() % folders.size();
        // The two vectors run in parallel by index. A parent at depth 6 is refused and another
        // drawn; the loop still ends, because the root at depth 0 stays eligible.
        if (depth[parent] >= kMaxDepth) {
            continue;
        }
        const bool hidden = random() % 50 == 0;
        fs::path folder =
            folders[parent] / (std::string(hidden ? ".d" : "d") + std::to_string(folders.size()));
        fs::create_directory(folder);
        folders.push_back(folder);
        depth.push_back(depth[parent] + 1);
    }
    const char* extensions[] = {".jpg", ".png", ".gif", ".bmp", ".txt"};
    for (int i = 0; i < kFiles; ++i) {
        const int roll = static_cast<int>(random() % 100);
        // The bounds are cumulative: a roll of 85 fails the tests for 60 and 80, passes the one
        // for 90 and gives .gif.
        const char* ext = roll < 60   ? extensions[0]
                          : roll < 80 ? extensions[1]
                          : roll < 90 ? extensions[2]
                          : roll < 95 ? extensions[3]
                                      : extensions[4];
        const bool hidden = random() % 50 == 0;
        std::string name = hidden ? ".f" : "f";
        name += std::to_string(i);
        name += ext;
        // Hidden folders take part in this draw, so a file with a plain name can still lie in a
        // hidden branch.
        const fs::path file = folders[random() % folders.size()] / name;
        std::ofstream(file).put('x');
    }
}

// Answers yes for the six picture types and appends what the scan finds to the list, which it
// refers to but does not own; the list must outlive it.
class Candidates : public drivane::ScanTarget {
public:
    explicit Candidates(drivane::TFileList& list) : list_(list) {}
    bool IsBmpEnabled() const override { return true; }
    bool IsJpgEnabled() const override { return true; }
    bool IsGifEnabled() const override { return true; }
    bool IsPngEnabled() const override { return true; }
    bool IsWebpEnabled() const override { return true; }
    bool IsHeicEnabled() const override { return true; }
    void AddCandidate(const std::string& path) override { list_.Add(path); }

private:
    drivane::TFileList& list_;
};

// The floor: every folder opened and every entry read, hidden ones skipped, nothing else.
long FloorWalk(int fd) {
    // Takes over fd: after success the stream owns it and closedir closes it, otherwise it is
    // closed here and the folder counts as 0.
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return 0;
    }
    long entries = 0;
    while (const dirent* entry = readdir(dir)) {
        // Drops "." and ".." as well, without which the recursion would not end.
        if (entry->d_name[0] == '.') {
            continue;
        }
        ++entries;
        if (entry->d_type == DT_DIR) {
            // Opening relative to the parent's descriptor avoids building a path. Parents stay
            // open meanwhile, so six levels below the root need seven descriptors at most.
            const int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0) {
                entries += FloorWalk(child);
            }
        }
    }
    closedir(dir);
    return entries;
}

// find(1) listing the same candidates, its output read through a pipe.
long FindCandidates(const std::string& root) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // A hidden name matches the left side of the first -o and is pruned unprinted; -print belongs
    // to the right side alone.
    const char* argv[] = {"find", root.c_str(), "-name",  ".*",    "-prune", "-o",     "-type",
                          "f",    "(",          "-iname", "*.jpg", "-o",     "-iname", "*.gif",
                          "-o",   "-iname",     "*.bmp",  ")",     "-print", nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading, or read would never report the end of the
    // output. After a failed spawn no writer is left, and the loop ends at once.
    close(out[1]);
    long lines = 0;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        lines += std::count(buffer, buffer + n, '\n');
    }
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, since find could block on a full pipe and never
    // exit.
    if (spawned != 0 || waitpid(pid, &status, 0) < 0) {
        return -1;
    }
    return lines;
}

template <typename Run>
double MedianSeconds(int runs, Run run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // For 15 runs this is index 7, the middle one; runs must be at least 1.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path root = fs::temp_directory_path() / ("drivane-scan-bench-" + std::to_string(getpid()));
    std::printf("generating %d files in %d folders under %s ...\n", kFiles, kFolders, root.c_str());
    MakeTree(root);
    const std::string top = root.string();
    constexpr int kRuns = 15;

    drivane::TFileList list(nullptr);
    Candidates target(list);
    long ours = 0, floor = 0, found = 0;
    const auto scan = [&] {
        // Clearing within each run makes Count the result of one scan, not a running total.
        list.Clear();
        drivane::ScanDirectory(top, true, target);
        ours = list.Count();
    };
    // FloorWalk closes this descriptor; a failed open yields -1, which it turns into a count of 0.
    const auto walk = [&] { floor = FloorWalk(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); };
    const auto find = [&] { found = FindCandidates(top); };
    scan(), walk(), find();  // warm the cache

    const double scanTime = MedianSeconds(kRuns, scan);
    const double floorTime = MedianSeconds(kRuns, walk);
    const double findTime = MedianSeconds(kRuns, find);
    std::printf("%-34s %10s %10s %8s\n", "warm scan, recursion on", "median s", "vs floor", "found");
    std::printf("%-34s %10.4f %10.2f %8ld\n", "readdir + d_type walk (floor)", floorTime, 1.0, floor);
    std::printf("%-34s %10.4f %10.2f %8ld\n", "Drivane scan into candidate list", scanTime,
                scanTime / floorTime, ours);
    std::printf("%-34s %10.4f %10.2f %8ld\n", "find, same candidates", findTime, findTime / floorTime, found);
    // Both counts are from the last run. A find that could not be started leaves -1 and shows up
    // here too.
    if (ours != found) {
        std::printf("note: candidate counts differ (%ld vs %ld)\n", ours, found);
    }
    fs::remove_all(root);
    return 0;
}
