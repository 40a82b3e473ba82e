#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/FileIo.h"
#include "platform/WideText.h"

namespace drivane::fileio {

namespace {

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

int FailWith(DWORD error) {
    errno = wide::ErrnoFromWin32(error);
    return -1;
}

int64_t Ticks(const FILETIME& time) {
    return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

std::optional<FileStatus> StatusOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        errno = wide::ErrnoFromWin32(GetLastError());
        return std::nullopt;
    }
    // Named pipes and devices have namespaces of their own on Windows, but Wine's drive Z: shows the Linux
    // file system, FIFOs and devices among the files: those are no disk files, and reading one could block.
    FileStatus status;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.type = folder                                  ? FileType::Directory
                  : GetFileType(handle) == FILE_TYPE_DISK ? FileType::Regular
                                                          : FileType::Other;
    status.identity = {info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    status.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    status.modified = Ticks(info.ftLastWriteTime);
    status.changed = status.modified;  // no change time in this query; the file index shows replacements
    return status;
}

// Wraps a handle in a C runtime descriptor, which then owns it (close() closes the handle).
int AsDescriptor(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        return FailWith(GetLastError());
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

}  // namespace

std::optional<FileStatus> StatusOfPath(const std::string& path, bool* missing) {
    // No access rights asked: the status of a file that another program holds locked can still be had, and
    // opening a FIFO this way does not wait for its writer (Wine).
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open folders.
    const HANDLE handle =
        CreateFileW(wide::SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missing != nullptr) {
            *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        }
        errno = wide::ErrnoFromWin32(error);
        return std::nullopt;
    }
    std::optional<FileStatus> status = StatusOfHandle(handle);
    CloseHandle(handle);
    if (missing != nullptr) {
        *missing = false;
    }
    return status;
}

std::optional<FileStatus> StatusOf(int fd) {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return std::nullopt;
    }
    return StatusOfHandle(handle);
}

std::optional<EntryStatus> StatusOfEntry(const std::string& path, bool* missing) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide::SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (missing != nullptr) {
            *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        }
        errno = wide::ErrnoFromWin32(error);
        return std::nullopt;
    }
    if (missing != nullptr) {
        *missing = false;
    }
    // A pipe or device on Wine's drive Z: reads as a file here; only opening it tells.
    EntryStatus entry;
    entry.status.type =
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileType::Directory : FileType::Regular;
    entry.status.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    entry.status.modified = Ticks(data.ftLastWriteTime);
    entry.status.changed = entry.status.modified;
    return entry;
}

int64_t WriteTimeNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

int64_t WriteTimeGrain() {
    return int64_t{20'000'000};  // FILETIME counts 100 ns
}

int OpenForReading(const std::string& path) {
    // Full sharing, as other programs expect of a reader. Even so, Windows refuses to move a file over one
    // that is open: a replacement waits for the reader to finish (AtomicFileWin32.cpp).
    return AsDescriptor(CreateFileW(wide::SystemPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                        _O_RDONLY);
}

int CreateForWriting(const std::string& path) {
    return AsDescriptor(CreateFileW(wide::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr),
                        _O_RDWR);
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileW(wide::SystemPath(path).c_str())) {
        return true;
    }
    FailWith(GetLastError());
    return false;
}

std::ptrdiff_t ReadAt(int fd, void* data, std::size_t length, uint64_t offset) {
    // An OVERLAPPED offset on a synchronous handle reads at that offset (and moves the handle's own
    // position, which Drivane never uses).
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    if (!ReadFile(HandleOf(fd), data, chunk, &done, &at)) {
        const DWORD error = GetLastError();
        return error == ERROR_HANDLE_EOF ? 0 : FailWith(error);
    }
    return static_cast<std::ptrdiff_t>(done);
}

std::ptrdiff_t WriteAt(int fd, const void* data, std::size_t length, uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    if (!WriteFile(HandleOf(fd), data, chunk, &done, &at)) {
        return FailWith(GetLastError());
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool Resize(int fd, uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end)) {
        return true;
    }
    FailWith(GetLastError());
    return false;
}

std::optional<uint64_t> FreeSpace(int /*fd*/, const std::string& path) {
    // GetDiskFreeSpaceExW wants a folder: the file's own.
    std::wstring folder = wide::SystemPath(path);
    const std::size_t separator = folder.find_last_of(L"\\/");
    folder = separator == std::wstring::npos ? std::wstring(L".") : folder.substr(0, separator + 1);
    ULARGE_INTEGER available{};  // what the calling user may use, quotas included
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return available.QuadPart;
}

}  // namespace drivane::fileio
