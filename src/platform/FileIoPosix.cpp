/*
 * Carries the file operations out with POSIX calls on plain descriptors. The three status queries
 * all end in FromStat, so a status taken by path and one taken by descriptor can be compared field
 * by field. Times are counted in nanoseconds, which lets a file's write time be compared with
 * WriteTimeNow and WriteTimeGrain. Failed system calls leave their errno for the caller.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/FileIo.h"

namespace drivane::fileio {

namespace {

int64_t Nanoseconds(const timespec& time) {
    // Widened before the multiplication, so a 32-bit time_t cannot overflow it: 2 s and 5 ns give
    // 2'000'000'005.
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStatus FromStat(const struct stat& status) {
    FileStatus result;
    result.type = S_ISREG(status.st_mode)   ? FileType::Regular
                  : S_ISDIR(status.st_mode) ? FileType::Directory
                                            : FileType::Other;
    result.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    result.size = static_cast<uint64_t>(status.st_size);
    result.modified = Nanoseconds(status.st_mtim);
    result.changed = Nanoseconds(status.st_ctim);
    return result;
}

}  // namespace

std::optional<FileStatus> StatusOfPath(const std::string& path, bool* missing) {
    struct stat status {};
    // stat follows links, so a dangling link fails with ENOENT and counts as missing; a refused
    // permission does not.
    if (stat(path.c_str(), &status) != 0) {
        if (missing != nullptr) {
            *missing = errno == ENOENT || errno == ENOTDIR;
        }
        return std::nullopt;
    }
    if (missing != nullptr) {
        *missing = false;
    }
    return FromStat(status);
}

std::optional<FileStatus> StatusOf(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return FromStat(status);
}

std::optional<EntryStatus> StatusOfEntry(const std::string& path, bool* missing) {
    std::optional<FileStatus> status = StatusOfPath(path, missing);
    if (!status) {
        return std::nullopt;
    }
    return EntryStatus{*status, true};
}

int64_t WriteTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

int64_t WriteTimeGrain() {
    return int64_t{2'000'000'000};
}

int OpenForReading(const std::string& path) {
    // O_NONBLOCK keeps a named pipe from blocking the open; regular files ignore it.
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

int CreateForWriting(const std::string& path) {
    // The mode applies only to a file created here, less the umask; an existing one keeps its own.
    return open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool RemoveFile(const std::string& path) {
    // Takes the name away, a link rather than its target; open descriptors keep reaching the
    // contents until closed.
    return unlink(path.c_str()) == 0;
}

std::ptrdiff_t ReadAt(int fd, void* data, std::size_t length, uint64_t offset) {
    return pread(fd, data, length, static_cast<off_t>(offset));
}

std::ptrdiff_t WriteAt(int fd, const void* data, std::size_t length, uint64_t offset) {
    return pwrite(fd, data, length, static_cast<off_t>(offset));
}

bool Resize(int fd, uint64_t size) {
    // Growing fills the new part with zeros.
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

std::optional<uint64_t> FreeSpace(int fd, const std::string& /*path*/) {
    struct statvfs space {};
    if (fstatvfs(fd, &space) != 0) {
        return std::nullopt;
    }
    // f_bavail, not f_bfree: the blocks kept for the superuser are not ours to fill.
    return uint64_t{space.f_bavail} * space.f_frsize;
}

}  // namespace drivane::fileio
