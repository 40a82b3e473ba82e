// Settings benchmark: a hand-edited settings file of 50,000 folder keys read the way start-up reads it
// (the key list, then each value), and one write into it. Prints medians; asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/IniDocument.h"
#include "settings/IniFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keys derived from this number are also spelled out as text: 49999 in MakeText, DIR49999 and
// DIR25000 in main. They have to follow when it changes.
constexpr int kKeys = 50000;
constexpr int kRuns = 7;

std::string MakeText() {
    std::string text = "; hand-edited\n[DRIVANE]\nHIGHESTDIRNUMBER=49999\n\n[DIRECTORIES]\n";
    for (int i = 0; i < kKeys; ++i) {
        text += "DIR" + std::to_string(i) + "=/home/ann/Pictures/folder " + std::to_string(i) + "\n";
    }
    text += "\n[SUBDIRECTORIES]\n";
    for (int i = 0; i < kKeys; ++i) {
        // Reuses the names of the section above, with values alternating between 0 and 1; DIR49999
        // gets 1.
        text += "DIR" + std::to_string(i) + "=" + std::to_string(i % 2) + "\n";
    }
    return text;
}

template <typename Work>
double MedianMilliseconds(Work work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // Index 3 of the 7 sorted times, so a single slow run does not distort the figure.
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const fs::path folder =
        fs::temp_directory_path() / ("drivane-settings-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "drivane.ini").string();
    const std::string text = MakeText();
    // The temporary stream is flushed and closed at the end of this statement, before an IniFile
    // opens the path.
    std::ofstream(path, std::ios::binary) << text;

    std::size_t found = 0;
    const double parse = MedianMilliseconds([&] {
        const drivane::IniDocument document(text);
        // Asks for the last key of the last section; adding to found keeps the result in use. The
        // text is already in memory, so this figure contains no file reading.
        found += document.Find("SUBDIRECTORIES", "DIR49999").has_value();
    });
    const double startup = MedianMilliseconds([&] {
        // Constructed inside the timed work, so each run starts from a new object.
        drivane::IniFile ini(path);
        std::vector<std::string> names;
        ini.ReadSection("DIRECTORIES", names);
        for (const std::string& name : names) {
            found += !ini.ReadString("DIRECTORIES", name, "").empty();
            // Half the flags are 1. If each lookup succeeds and 1 reads as true, a run adds 50,000
            // + 25,000, and seven runs plus the seven parses make 525,007.
            found += ini.ReadBool("SUBDIRECTORIES", name, false);
        }
    });
    const double write = MedianMilliseconds([&] {
        // Measured last, because it edits the file that the start-up reads go through.
        drivane::IniFile ini(path);
        ini.WriteString("DIRECTORIES", "DIR25000", "/home/ann/Pictures/changed");
    });

    std::printf("settings file of %d folders (%zu bytes)\n", kKeys, text.size());
    std::printf("  parse and index:                  %8.2f ms\n", parse);
    std::printf("  start-up read (list + 2 per key): %8.2f ms\n", startup);
    std::printf("  one write (read, edit, replace):  %8.2f ms\n", write);
    std::printf("  (%zu values seen)\n", found);
    fs::remove_all(folder);
}
