#pragma once

#include <string>
#include <string_view>

namespace drivane {

// Replaces the file at `path` with `contents` so that readers only ever see the old or the new file: the
// bytes go to a temporary file in the same folder, are flushed, and the temporary file is renamed over the
// target. Missing parent folders are created. When `path` is a symbolic link, the file it points to is
// replaced and the link stays. An existing file keeps its permission bits. Returns false (and leaves the
// old file and no temporary file behind) when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

// Reads the whole file. Returns false when it cannot be opened or read (a missing file included).
bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace drivane
