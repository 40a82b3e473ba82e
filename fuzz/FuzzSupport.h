#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wallpaper/convert/PictureConverter.h"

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

// A small file claiming a large picture is written at its full size; past 64 MB the write fails like a full
// disk (EFBIG, with SIGXFSZ ignored), which is one more error path worth running.
void LimitWrittenFileSize();

// The decoder the picture's first bytes call for; BMP for anything else, so unknown input still meets a
// decoder that must refuse it.
drivane::PictureType PictureTypeOf(std::string_view data);

}  // namespace drivane::fuzz
