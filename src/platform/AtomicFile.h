#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace drivane {

// Replaces the file at `path` with `contents` so that readers only ever see the old or the new file: the
// bytes go to a temporary file in the same folder, are flushed, and the temporary file is renamed over the
// target. Missing parent folders are created. When `path` is a symbolic link, the file it points to is
// replaced and the link stays. An existing file keeps its permission bits. Returns false (and leaves the
// old file and no temporary file behind) when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

enum class Durability {
    // The new file and the rename are flushed to the disk before the call returns: settings.
    Flushed,
    // Left to the kernel's write-back: files that can be made again, such as the converted wallpaper.
    WrittenBack,
};

// The mechanism under WriteFileAtomically, for files written by someone else: `write` makes the new file at
// the temporary path it is given (beside the target, already created with the target's permission bits)
// and says whether it succeeded. Only a complete file is renamed over the target; on failure, or when
// `write` throws (the error passes on), the temporary file is removed and the target is left as it was.
bool ReplaceFileAtomically(const std::string& path,
                           const std::function<bool(const std::string& temporary)>& write,
                           Durability durability);

// Reads the whole file. Returns false when it cannot be opened or read (a missing file included).
bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace drivane
