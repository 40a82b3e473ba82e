#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The few file operations whose system calls differ between Linux and Windows, one implementation per
// system (FileIoPosix.cpp, FileIoWin32.cpp). Open files are descriptors on both: on Windows, C runtime
// descriptors in binary mode over handles of the W API. Paths are UTF-8. Failures set errno.
namespace drivane::fileio {

// Which file a path or descriptor reaches: device and inode on Linux; on Windows, where st_ino is always
// 0, the volume serial number and the file index of GetFileInformationByHandle.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

enum class FileType { Regular, Directory, Other };

struct FileStatus {
    FileType type = FileType::Other;
    FileIdentity identity;
    uint64_t size = 0;
    // When the contents and when the file's metadata last changed, in the system's own unit: only compared.
    int64_t modified = 0;
    int64_t changed = 0;
};

// The status of the file `path` names, links followed; nullopt when it cannot be had, with `missing` set
// when that is because nothing is there (or a folder on the way is not one).
std::optional<FileStatus> StatusOfPath(const std::string& path, bool* missing = nullptr);
std::optional<FileStatus> StatusOf(int fd);

// What the folder entry alone tells of the file `path` names, without opening it. On Linux that is the whole
// status; on Windows only whether it is a folder, its size and its write time, with `identityKnown` false:
// the identity takes a handle, which costs a round trip to the server under Wine.
struct EntryStatus {
    FileStatus status;
    bool identityKnown = false;
};
std::optional<EntryStatus> StatusOfEntry(const std::string& path, bool* missing = nullptr);

// The time now in the unit of FileStatus::modified, and the span within which two writes may get the same
// write time on the file systems Drivane meets (FAT keeps two seconds).
int64_t WriteTimeNow();
int64_t WriteTimeGrain();

// Opens for reading without blocking on a named pipe; on Windows shared with writers and deleters (but an
// open file still cannot be replaced there, so readers hold it only while they read). A folder opens too
// (StatusOf tells). -1 on failure.
int OpenForReading(const std::string& path);
// Creates the file, or empties an existing one, for writing; it may be read back too (the converter reads
// the rows of a turned picture back for whoever draws them). -1 on failure.
int CreateForWriting(const std::string& path);
bool RemoveFile(const std::string& path);

// Reads or writes at `offset` without moving the stream: the count of bytes (0 at the end of the file),
// -1 on failure. Interrupted calls are not retried here.
std::ptrdiff_t ReadAt(int fd, void* data, std::size_t length, uint64_t offset);
std::ptrdiff_t WriteAt(int fd, const void* data, std::size_t length, uint64_t offset);
// Gives the open file exactly `size` bytes.
bool Resize(int fd, uint64_t size);
// The bytes an unprivileged writer may still use on the file system that holds the open file `fd` (whose
// path is `path`); nullopt when the system cannot tell.
std::optional<uint64_t> FreeSpace(int fd, const std::string& path);

}  // namespace drivane::fileio
