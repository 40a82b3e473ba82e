#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace drivane::fuzz {

// A failed oracle: abort, so libFuzzer keeps the input as a crash.
inline void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "oracle failed: %s\n", what);
        std::abort();
    }
}

// A private folder for the files a target writes, on a memory file system when there is one (the
// targets write a file on every input), removed at exit.
std::string ScratchFolder();

}  // namespace drivane::fuzz
