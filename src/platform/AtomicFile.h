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

// How the temporary file is made.
enum class Temporary {
    // Without a name (O_TMPFILE) where the file system allows it, so a crash during the write leaves
    // nothing behind; a named file otherwise.
    UnnamedWherePossible,
    // Always a named file ".<name>.XXXXXX" beside the target (what the fallback does).
    Named,
};

// The mechanism under WriteFileAtomically, for files written by someone else: `write` writes the new file
// into the descriptor it is given (an empty file open for reading and writing, beside the target, with the
// target's permission bits) and says whether it succeeded; it must not close the descriptor. Only a complete
// file is renamed over the target; on failure, or when `write` throws (the error passes on), the temporary
// file is removed and the target is left as it was.
bool ReplaceFileAtomically(const std::string& path, const std::function<bool(int fd)>& write,
                           Durability durability, Temporary temporary = Temporary::UnnamedWherePossible);

// Removes the temporary files that interrupted replacements of `path` left beside it (".<name>.XXXXXX",
// from a crash or a kill during the write). A replacement that is still running, in this process or
// another, holds a lock on its temporary file, and that file stays. Returns how many files were removed.
int RemoveStaleTemporaries(const std::string& path);

// Reads the whole file. Returns false when it cannot be opened or read (a missing file included).
bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace drivane
