#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/TemporaryNames.h"

namespace drivane {

namespace {

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ReadLink(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);  // the link may have been cut; try again with more room
    }
}

// The path of the file that is really to be replaced. Renaming over a symbolic link would replace the link
// with a plain file, so the chain of links is followed first; a link whose target does not exist yet
// resolves to that target, so the first write through a dangling link creates the file it names.
std::optional<std::string> ResolveLinks(std::string path) {
    constexpr int kMaxLinks = 40;  // as the kernel's own limit before ELOOP
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                return path;
            }
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            return path;
        }
        std::optional<std::string> target = ReadLink(path);
        if (!target || target->empty()) {
            return std::nullopt;
        }
        path = target->front() == '/' ? *target : FolderOf(path) + "/" + *target;
    }
    return std::nullopt;
}

bool MakeFolders(const std::string& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    if (errno != ENOENT) {
        return false;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) {
        return false;
    }
    // EEXIST: another process made it in the meantime, which is as good.
    return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

// umask(2) can only be read by setting it, which would briefly change the mask for other threads creating
// files, so the value Linux reports in /proc comes first.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Makes the rename itself survive a crash; the new file is complete either way, so a failure here does
// not fail the write.
void SyncFolder(int folder) {
    if (folder >= 0) {
        fsync(folder);
    }
}

using temporary_names::IsTemporaryName;
using temporary_names::kNameAlphabet;
using temporary_names::kRandomLength;

std::string RandomSuffix() {
    unsigned char bytes[kRandomLength] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // getrandom only fails before the kernel's pool is ready, or when interrupted; the clock still
        // gives different names, and linkat(2) refuses a name that exists.
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (std::size_t i = 0; i < kRandomLength; ++i) {
            bytes[i] = static_cast<unsigned char>(now >> (8 * i));
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes) {
        suffix += kNameAlphabet[byte % kNameAlphabet.size()];
    }
    return suffix;
}

// The temporary file being written and, once it has one, its name in the folder.
struct TemporaryFile {
    FileDescriptor fd;
    std::string name;  // empty while an O_TMPFILE file has no name yet
};

// An unnamed file in `folder` (O_TMPFILE, Linux 3.11, not on every file system), locked like a named one
// so that RemoveStaleTemporaries leaves it alone once it has a name.
std::optional<TemporaryFile> OpenUnnamed(const std::string& folder) {
    // /proc is needed to give the file a name later (see NameUnnamed); without it, use a named file.
    if (access("/proc/self/fd", X_OK) != 0) {
        return std::nullopt;
    }
    FileDescriptor fd(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd || flock(fd.get(), LOCK_EX) != 0) {
        return std::nullopt;
    }
    return TemporaryFile{std::move(fd), {}};
}

// A named file ".<name>.XXXXXX", created and locked while the folder is locked shared:
// RemoveStaleTemporaries locks the folder exclusively, so it never meets a file in the instant between its
// creation and its lock.
std::optional<TemporaryFile> OpenNamed(const std::string& folder, int folderFd, const std::string& name) {
    if (flock(folderFd, LOCK_SH) != 0) {
        return std::nullopt;
    }
    std::string path = folder + "/" + temporary_names::Prefix(name) + "XXXXXX";
    FileDescriptor fd(mkostemp(path.data(), O_CLOEXEC));
    const bool locked = fd && flock(fd.get(), LOCK_EX) == 0;
    flock(folderFd, LOCK_UN);
    if (!fd) {
        return std::nullopt;
    }
    TemporaryFile file{std::move(fd), path.substr(path.rfind('/') + 1)};
    if (!locked) {
        unlinkat(folderFd, file.name.c_str(), 0);
        return std::nullopt;
    }
    return file;
}

// Gives an O_TMPFILE file a temporary name, from which it is renamed over the target: linkat(2) cannot
// replace an existing file. The /proc form is the one open(2) documents for unprivileged callers
// (AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH).
bool NameUnnamed(TemporaryFile& file, int folderFd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporary_names::Prefix(name) + RandomSuffix();
        if (linkat(AT_FDCWD, self.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            file.name = candidate;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::function<bool(int)>& write,
                           Durability durability, Temporary kind) {
    const std::optional<std::string> target = ResolveLinks(path);
    if (!target) {
        return false;
    }
    const std::string folder = FolderOf(*target);
    const std::string name = NameOf(*target);
    if (!MakeFolders(folder)) {
        return false;
    }
    const FileDescriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        return false;
    }

    // The temporary file must be in the target's folder: rename(2) is atomic only within one file system.
    std::optional<TemporaryFile> file;
    if (kind == Temporary::UnnamedWherePossible) {
        file = OpenUnnamed(folder);
    }
    if (!file) {
        file = OpenNamed(folder, folderFd.get(), name);
    }
    if (!file) {
        return false;
    }
    const auto removeName = [&] {
        if (!file->name.empty()) {
            unlinkat(folderFd.get(), file->name.c_str(), 0);
        }
    };
    // The replacement keeps the old file's permission bits, or gets a new file's.
    struct stat old {};
    const mode_t mode = stat(target->c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = fchmod(file->fd.get(), mode) == 0;
    try {
        ok = ok && write(file->fd.get());
    } catch (...) {
        removeName();
        throw;
    }
    if (ok && durability == Durability::Flushed) {
        ok = fsync(file->fd.get()) == 0;
    }
    if (ok && file->name.empty()) {
        ok = NameUnnamed(*file, folderFd.get(), name);
    }
    ok = ok && renameat(folderFd.get(), file->name.c_str(), folderFd.get(), name.c_str()) == 0;
    if (!ok) {
        removeName();
        return false;
    }
    if (durability == Durability::Flushed) {
        SyncFolder(folderFd.get());
    }
    // The lock on the file ends with its descriptor, after the rename: until then the temporary is in use.
    return file->fd.Close();
}

int RemoveStaleTemporaries(const std::string& path) {
    const std::optional<std::string> target = ResolveLinks(path);
    if (!target) {
        return 0;
    }
    const std::string prefix = temporary_names::Prefix(NameOf(*target));
    const FileDescriptor folderFd(open(FolderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Writers hold the folder's lock only while they create and lock their temporary file.
    if (!folderFd || flock(folderFd.get(), LOCK_EX) != 0) {
        return 0;
    }
    FileDescriptor listingFd(dup(folderFd.get()));
    DIR* listing = listingFd ? fdopendir(listingFd.get()) : nullptr;
    if (listing == nullptr) {
        return 0;
    }
    listingFd.Release();  // closedir closes it
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        if (!IsTemporaryName(entry->d_name, prefix)) {
            continue;
        }
        const FileDescriptor candidate(
            openat(folderFd.get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (!candidate || fstat(candidate.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        // A writer holds its lock until the file is renamed or removed.
        if (flock(candidate.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        if (unlinkat(folderFd.get(), entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    // O_NONBLOCK: a named pipe in place of the file must not hang the caller; for a plain file it changes
    // nothing.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        return false;
    }
    const int fd = file.get();
    struct stat status {};
    std::size_t expected = 0;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        expected = static_cast<std::size_t>(status.st_size);
    }
    // One byte more than the size says, so a file that fits is read to its end without growing the buffer.
    std::string data(expected + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t got = read(fd, data.data() + used, data.size() - used);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    data.resize(used);
    contents = std::move(data);
    return true;
}

}  // namespace drivane
