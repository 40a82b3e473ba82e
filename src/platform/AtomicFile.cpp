#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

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

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself survive a crash; the new file is complete either way, so a failure here does
// not fail the write.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::function<bool(const std::string&)>& write,
                           Durability durability) {
    const std::optional<std::string> target = ResolveLinks(path);
    if (!target) {
        return false;
    }
    const std::string folder = FolderOf(*target);
    if (!MakeFolders(folder)) {
        return false;
    }

    // The temporary file must be in the target's folder: rename(2) is atomic only within one file system.
    std::string temporary = folder + "/." + NameOf(*target) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // mkostemp makes the file private; the replacement keeps the old file's bits, or gets a new file's.
    struct stat old {};
    const mode_t mode = stat(target->c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = fchmod(fd, mode) == 0;
    ok = close(fd) == 0 && ok;
    try {
        ok = ok && write(temporary);
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
    if (ok && durability == Durability::Flushed) {
        const int written = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        ok = written >= 0 && fsync(written) == 0;
        ok = (written < 0 || close(written) == 0) && ok;
    }
    ok = ok && rename(temporary.c_str(), target->c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    if (durability == Durability::Flushed) {
        SyncFolder(folder);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
    return ReplaceFileAtomically(
        path,
        [contents](const std::string& temporary) {
            const int fd = open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            bool ok = fd >= 0 && WriteAll(fd, contents);
            ok = (fd < 0 || close(fd) == 0) && ok;
            return ok;
        },
        Durability::Flushed);
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    // O_NONBLOCK: a named pipe in place of the file must not hang the caller; for a plain file it changes
    // nothing.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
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
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    close(fd);
    data.resize(used);
    contents = std::move(data);
    return true;
}

}  // namespace drivane
